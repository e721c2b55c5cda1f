#pragma once

#include <QString>

namespace velqo {

// The LibreOffice user profile of the calling thread: a private temporary
// folder, never the user's own profile, so a LibreOffice the user has open
// cannot take the conversion over. It is kept for the thread's later runs
// (building a profile costs about half a second) and thrown away after a
// run that failed, in case that run left it locked or half written.
class OfficeProfile {
public:
    // The profile folder as a file URL; empty when it cannot be created.
    static QString ThreadProfileUrl();
    static void DiscardThreadProfile();
};

// A QTemporaryDir template for a private folder in the temporary folder;
// empty when there is no usable temporary folder (Qt then answers "",
// which would put the folder at the file-system root).
QString PrivateFolderTemplate(const QString& prefix);

}  // namespace velqo
