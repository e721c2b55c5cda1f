// The handler's pieces prepared before any crash, checked in this process.
#include "faultcatch/crash_dump_name.h"
#include "faultcatch/detached_launch.h"
#include "faultcatch/unhandle_exception_faultmailer.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>

namespace velqo {
namespace {

// Makes a real handler in the test process without crashing and reads back what it prepared, since
// at crash time there is no room for building strings or looking up folders.
TEST(CrashHandlerPreparation, SenderCommandLineAndDumpPlaceAreFixedWhenTheHandlerIsMade)
{
    UnhandleExceptionFaultmailer handler;
    EXPECT_EQ(
        handler.GetCommandAgruments(),
        "{\n    \"module\": \"mirolan.exe\",\n    \"token\": \"qomel\",\n    \"version\": \"2.0.1.0\"\n}\n");

    const QString crash_folder = test::TestEnvironment::Root() + "/appdata/mirolan/crash_reports";
    EXPECT_EQ(QString::fromStdWString(handler.GetFaultmailerDirPath()), crash_folder);
    EXPECT_TRUE(QFileInfo(crash_folder).isDir()) << "made when the handler is made";
    EXPECT_EQ(handler.DumpName().Folder(), crash_folder.toStdString());
    // The dump's first part is the running program's file name, so it is compared with this test's
    // own and not with a fixed text.
    EXPECT_EQ(handler.DumpName().Process(),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    EXPECT_EQ(handler.DumpName().Version(), "0.0.0.0") << "test programs carry no version marker";

    EXPECT_EQ(handler.Launch().Program(),
              (QCoreApplication::applicationDirPath() + "/faultmailer").toStdString());
    // The list leaves out the program itself, although the started process sees it as its first
    // argument.
    EXPECT_EQ(handler.Launch().Arguments(),
              (std::vector<std::string>{"-json", handler.GetCommandAgruments().toStdString()}));
}

TEST(CrashDumpName, NamesRunTimeFieldsTogetherAndRefuseToCutAName)
{
    const CrashDumpName name("/data/crash_reports", "mirolan", "2.0.1.0");
    // The cases cover a leap day, milliseconds that are dropped and not rounded (58.999 stays 58),
    // a year padded to four digits (987 becomes 0987) and a thread id of 2147483647, the largest
    // 32-bit signed value.
    struct Case {
        SYSTEMTIME time;
        long pid;
        long tid;
        const char* expected;
    } cases[] = {
        {{2024, 2, 29, 23, 59, 58, 999},
         4321,
         4325,
         "/data/crash_reports/mirolan-2.0.1.0-20240229235958-4321-4325.dmp"},
        {{987, 1, 2, 3, 4, 5, 0}, 1, 1, "/data/crash_reports/mirolan-2.0.1.0-09870102030405-1-1.dmp"},
        {{2099, 12, 31, 0, 0, 0, 0},
         4194304,
         2147483647,
         "/data/crash_reports/mirolan-2.0.1.0-20991231000000-4194304-2147483647.dmp"},
    };
    for (const Case& c : cases) {
        char buffer[PATH_MAX];
        SignalSafeText path(buffer, sizeof(buffer));
        EXPECT_TRUE(name.Format(c.time, c.pid, c.tid, path));
        EXPECT_STREQ(path.Text(), c.expected);
    }

    // The name for this time with pid and tid 1 has 58 characters and needs 59 bytes with its NUL,
    // so 40 cannot hold it. Format must then return false and leave the text empty.
    char small[40];
    SignalSafeText cut(small, sizeof(small));
    EXPECT_FALSE(name.Format(cases[0].time, 1, 1, cut));
    EXPECT_STREQ(cut.Text(), "") << "no shortened name that could lose its ending";
}

TEST(CrashDumpName, CreatesTheWholeFolderChain)
{
    const QString root = test::TestEnvironment::MakeFolder("dump-folder");
    // The parents a and b are missing too, so creating just the last folder would fail.
    const CrashDumpName name((root + "/a/b/crash_reports").toStdString(), "p", "0.0.0.0");
    name.CreateFolder();
    EXPECT_TRUE(QFileInfo(root + "/a/b/crash_reports").isDir());
    name.CreateFolder();  // already there: nothing happens
    EXPECT_TRUE(QFileInfo(root + "/a/b/crash_reports").isDir());
}

TEST(DetachedLaunch, KeepsAtMostItsArgumentSlotsAndStartsNothingWithoutAProgram)
{
    // Nine arguments are more than the slots hold; the surplus is dropped without an error. This
    // object is not started.
    const DetachedLaunch many("/bin/true", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    EXPECT_EQ(many.Arguments().size(), DetachedLaunch::kMaxArguments);
    // A default launch has no program, and Start answers -1 where a process id would otherwise
    // stand.
    EXPECT_EQ(DetachedLaunch().Start(), -1);
}

}  // namespace
}  // namespace velqo
