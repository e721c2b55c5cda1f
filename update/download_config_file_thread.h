#pragma once

#include "update/download_file.h"
#include "update/version_update_info.h"

namespace velqo {

// The version check: fetches the update description into the program
// folder and compares its version with the installed client's. Emits exactly
// one VersionInfo or NetworkConnectionFailed per run, none when it was asked
// to stop.
class DownloadConfigFileThread : public DownloadFile {
    Q_OBJECT
public:
    DownloadConfigFileThread() = default;

signals:
    void VersionInfo(VersionUpdateInfo info);

protected:
    void run() override;
};

}  // namespace velqo
