// The packing step on its own: the crash folder into an archive inside it.
#include "faultmailer/crash_folder_packing.h"
#include "tests/faultmailer/faultmailer_fixture.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

const QStringList kDumps{"crash_reports/", "crash_reports/mirolan-2.0.1.0-20240101120000-10-10.dmp",
                         "crash_reports/older/",
                         "crash_reports/older/mirolan-2.0.1.0-20230101120000-9-9.dmp"};

TEST(CrashFolderPackingTest, PacksTheFolderUnderItsOwnNameAndAgainOnTheNextRun)
{
    FaultmailerFolders folders;
    EXPECT_EQ(CrashArchivePath(folders.CrashFolder()), folders.Archive());
    ASSERT_TRUE(PackCrashFolder(folders.CrashFolder()));
    EXPECT_EQ(FaultmailerFolders::Members(folders.Archive()), kDumps);

    // A later crash: the earlier archive is not packed into the new one, the
    // earlier dumps are packed again.
    FaultmailerFolders::WriteFile(folders.CrashFolder() + "/mirolan-2.0.1.0-20250101120000-11-11.dmp",
                                  "third");
    ASSERT_TRUE(PackCrashFolder(folders.CrashFolder()));
    QStringList expected = kDumps;
    expected.insert(1, "crash_reports/mirolan-2.0.1.0-20250101120000-11-11.dmp");
    QStringList members = FaultmailerFolders::Members(folders.Archive());
    members.sort();
    expected.sort();
    EXPECT_EQ(members, expected);
}

TEST(CrashFolderPackingTest, AMissingFolderFailsWithoutMakingAnything)
{
    const QString missing = TestEnvironment::MakeFolder("packing-missing") + "/crash_reports";
    EXPECT_FALSE(PackCrashFolder(missing));
    EXPECT_FALSE(QFile::exists(CrashArchivePath(missing)));
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace velqo::test
