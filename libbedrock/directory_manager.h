#pragma once

#include <QString>

namespace velqo {

// Names the folders every program uses. Paths are built on each call and
// nothing is created on disk.
class AbstractDirectoryManager {
public:
    virtual ~AbstractDirectoryManager() = default;
    virtual QString GetApplicationDirPath() = 0;
    virtual QString GetSkinsDirPath() = 0;
    virtual QString GetAppDataDirPath() = 0;
};

class DirectoryManagerImpl : public AbstractDirectoryManager {
public:
    // The folder of the running program ("/" separators).
    QString GetApplicationDirPath() override;
    // Program folder + "/skins".
    QString GetSkinsDirPath() override;
    // Per-user application data: $APPDATA when set, else $XDG_CONFIG_HOME,
    // else ~/.config; always absolute and cleaned.
    QString GetAppDataDirPath() override;
    // Application data + "/mirolan".
    virtual QString GetUserDataDirPath();
    // User data + "/courseware".
    virtual QString GetCoursewareDirPath();
    // User data + "/record".
    virtual QString GetRecordDirPath();
    // User data + "/crash_reports": the crash handler writes its dumps there
    // and the report sender packs it, so both ask this one place.
    virtual QString GetCrashReportsDirPath();
};

// A file of the user data folder (DirectoryManagerImpl::GetUserDataDirPath),
// the one per-user root of everything the client writes; name starts with
// "/". A file left at the earlier place (Qt's application data location) is
// moved over first; a file already at the new place is kept. The folder is
// made.
QString UserDataFile(const QString& name);
// The earlier place of such a file.
QString EarlierUserDataFile(const QString& name);

}  // namespace velqo
