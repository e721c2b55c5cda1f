/*
 * Checks how folder paths are derived from the program folder and from the application data
 * folder, and how a user data file is found or brought over from its earlier place. The
 * environment decides the application data folder, so tests swap variables through a guard and
 * then ask a manager for its paths. Path getters are expected to leave the disk alone, whereas
 * UserDataFile may move a file.
 */
#include "libbedrock/directory_manager.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velqo {
namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value removes the variable, while "" leaves it set but empty; the fallback test needs
    // both.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Kept apart from the old value because qgetenv returns an empty array both for an unset
        // and for an empty variable.
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            ::setenv(name_, old_.constData(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(DirectoryManager, FoldersFollowTheProgramFolderAndApplicationData)
{
    DirectoryManagerImpl folders;
    const QString app = QCoreApplication::applicationDirPath();
    EXPECT_EQ(folders.GetApplicationDirPath(), app);
    EXPECT_EQ(folders.GetSkinsDirPath(), app + "/skins");

    const QString appdata = test::TestEnvironment::Root() + "/appdata";
    EXPECT_EQ(folders.GetAppDataDirPath(), appdata);
    EXPECT_EQ(folders.GetUserDataDirPath(), appdata + "/mirolan");
    EXPECT_EQ(folders.GetCoursewareDirPath(), folders.GetUserDataDirPath() + "/courseware");
    EXPECT_EQ(folders.GetRecordDirPath(), folders.GetUserDataDirPath() + "/record");
    EXPECT_EQ(folders.GetCrashReportsDirPath(), folders.GetUserDataDirPath() + "/crash_reports");

    // Naming the folders creates nothing (other tests of this program write
    // below the shared root, so a fresh one).
    const QString fresh = test::TestEnvironment::MakeFolder(QStringLiteral("names-only"));
    // Starts only here because the checks above need the shared root. The temporary UTF-8 text may
    // go after this line, as setenv copies it.
    ScopedEnv names_only("APPDATA", fresh.toUtf8().constData());
    DirectoryManagerImpl named;
    for (const QString& folder : {named.GetUserDataDirPath(), named.GetCoursewareDirPath(),
                                  named.GetRecordDirPath(), named.GetCrashReportsDirPath()})
        EXPECT_FALSE(QDir(folder).exists()) << "nothing is created on disk: " << folder.toStdString();
}

TEST(DirectoryManager, ApplicationDataFallsBackToXdgThenHomeAndIsAlwaysAbsolute)
{
    const QString cwd = QDir::currentPath();
    // APPDATA wins over XDG_CONFIG_HOME, and an empty variable counts like an unset one. A
    // relative value is resolved against the current folder and cleaned: "relative/../data/"
    // becomes the current folder plus "/data".
    struct Case {
        const char* appdata;
        const char* xdg;
        QString expected;
    } cases[] = {
        {"relative/../data/", "/ignored", QDir::cleanPath(cwd + "/data")},
        {"/tmp//a/./b/", nullptr, QStringLiteral("/tmp/a/b")},
        {nullptr, "/xdg/config/", QStringLiteral("/xdg/config")},
        {"", "", QDir::homePath() + "/.config"},
        {nullptr, nullptr, QDir::homePath() + "/.config"},
    };
    for (const Case& c : cases) {
        ScopedEnv appdata("APPDATA", c.appdata);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(DirectoryManagerImpl().GetAppDataDirPath(), c.expected)
            << "APPDATA=" << (c.appdata ? c.appdata : "(unset)");
    }
}

TEST(DirectoryManager, OverridingApplicationDataMovesTheDerivedFolders)
{
    class Moved : public DirectoryManagerImpl {
    public:
        QString GetAppDataDirPath() override { return QStringLiteral("/srv/elsewhere"); }
        QString GetApplicationDirPath() override { return QStringLiteral("/opt/prog"); }
    } moved;
    // Calling through the base type shows that the derived paths are built from the virtual
    // getters, so overriding the two roots moves all the others.
    DirectoryManagerImpl& folders = moved;
    EXPECT_EQ(folders.GetUserDataDirPath(), "/srv/elsewhere/mirolan");
    EXPECT_EQ(folders.GetCoursewareDirPath(), "/srv/elsewhere/mirolan/courseware");
    EXPECT_EQ(folders.GetRecordDirPath(), "/srv/elsewhere/mirolan/record");
    EXPECT_EQ(folders.GetCrashReportsDirPath(), "/srv/elsewhere/mirolan/crash_reports");
    EXPECT_EQ(folders.GetSkinsDirPath(), "/opt/prog/skins");
}

// Two clients with different data folders share no file: every file lives
// below the one root, and one left at the earlier place comes along.
TEST(DirectoryManager, UserDataFilesLiveBelowTheOneRootAndComeOverFromTheEarlierPlace)
{
    const QString root = test::TestEnvironment::MakeFolder(QStringLiteral("user-root"));
    ScopedEnv appdata("APPDATA", root.toUtf8().constData());
    const QString earlier = EarlierUserDataFile(QStringLiteral("/moved.cfg"));
    ASSERT_FALSE(earlier.isEmpty());
    QDir().mkpath(QFileInfo(earlier).absolutePath());
    // The content expected at the root is in kept. When both places have a file, the one at the
    // root wins and the earlier one is left untouched.
    struct Case {
        const char* what;
        bool earlier_file;
        bool file_at_root;
        QByteArray kept;
    };
    const Case cases[] = {
        {"nothing anywhere", false, false, QByteArray()},
        {"only at the earlier place", true, false, "earlier"},
        {"at both places", true, true, "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = root + QStringLiteral("/mirolan/moved.cfg");
        // Both files are removed first, since the row before can leave one at either place; the
        // second row, for instance, ends with the moved file at the root.
        QFile::remove(file);
        QFile::remove(earlier);
        QDir().mkpath(root + QStringLiteral("/mirolan"));
        // ASSERT_TRUE needs a function returning void and leaves only this lambda. The file is
        // closed on return, so its bytes are written before UserDataFile looks at it.
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        if (c.earlier_file)
            write(earlier, "earlier");
        if (c.file_at_root)
            write(file, "root");
        // The path is the same in every row, even when there is no file to find.
        EXPECT_EQ(UserDataFile(QStringLiteral("/moved.cfg")), file);
        QFile in(file);
        // A file that cannot be opened reads as empty, which is what the first row expects.
        EXPECT_EQ(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(), c.kept);
        // The earlier file may remain only in the third row; in the second it must have been
        // moved, not copied.
        EXPECT_EQ(QFileInfo::exists(earlier), c.earlier_file && c.file_at_root) << "moved, or left beside";
    }
    // The last row leaves this file behind on purpose, so it is removed here.
    QFile::remove(earlier);
}

}  // namespace
}  // namespace velqo
