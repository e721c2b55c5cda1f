#pragma once

#include <QString>

namespace velqo {

// The result of one version check.
struct VersionUpdateInfo {
    int state = -1;   // 0: a newer version is published; 1: the installed one is current
    QString version;  // state 0: the published version; state 1: the installed one
    QString detail;   // state 0: the release notes; state 1: the up-to-date text
    int isforce = 0;  // state 0: the description's force flag
};

}  // namespace velqo
