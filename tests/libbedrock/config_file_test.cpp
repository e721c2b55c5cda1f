// Configuration writes that fail for real (full disk, file-size limit) and
// the places a write can land (a read-only folder, a linked file).
#include "libbedrock/application_config.h"
#include "libbedrock/config_file.h"

#include "tests/support/test_environment.h"
#include "tests/support/write_failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {
namespace {

// Compact on disk; the writer's own layout is a few dozen bytes longer, so a
// rewrite needs room beyond a 4 KiB page even when done in place.
QByteArray OldConfig()
{
    // The padding is worked out from the other two parts, so the file is 4090 bytes whatever their
    // lengths. That leaves 6 bytes of a 4096-byte page, too few for the writer's longer layout.
    const QByteArray head = "application : { user : { role = 3; }; run : { isrun = 0; }; pad = \"";
    const QByteArray tail = "\"; };\n";
    return head + QByteArray(4090 - head.size() - tail.size(), 'x') + tail;
}

// A file that cannot be opened reads as empty, which fails the comparisons below, since each of
// them expects some content.
QByteArray ReadConfigBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Tells a file written in place, which keeps its inode, from one replaced by a rename, which
// brings a new one. lstat looks at a link itself and not at its target; 0 means that the path
// could not be examined.
ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

enum class Failure { kFullDisk, kSizeLimit };
// The route is forced by the folder's mode. A writable folder allows a new file to be renamed over
// the old one; without write permission only the existing file can be opened and rewritten.
enum class Route { kRename, kInPlace };

struct FailedWriteCase {
    const char* name;
    Failure failure;
    Route route;
};

class FailedConfigWrite : public ::testing::TestWithParam<FailedWriteCase> {
protected:
    void SetUp() override
    {
        folder_ = test::TestEnvironment::MakeFolder(QString::fromLatin1(GetParam().name));
        path_ = folder_ + "/mirolan.cfg";
    }
    void TearDown() override
    {
        // The in-place cases take write permission away from the folder. It is given back here so
        // that this also happens after a skip or a failed ASSERT.
        QFile::setPermissions(folder_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        disk_.reset();
    }

    // Prepares the failure; a full disk falls back to a size limit where
    // this process may not mount.
    void MakeWritesFail()
    {
        if (GetParam().failure == Failure::kFullDisk) {
            disk_ = std::make_unique<test::SmallDisk>(folder_, 64);
            if (disk_->IsMounted()) {
                // The old file has to be written before the disk is filled, so that the rewrite
                // under test is what runs out of room.
                ASSERT_TRUE(WriteAll(path_, OldConfig()));
                ASSERT_TRUE(disk_->Fill());
                return;
            }
            std::printf("%s; using a file-size limit instead\n", qPrintable(disk_->Error()));
        }
        ASSERT_TRUE(WriteAll(path_, OldConfig()));
        // The limit equals the old file's 4090 bytes, so that size is still allowed and the longer
        // rewrite is not. It starts only after the old file has been written.
        limit_ = std::make_unique<test::ScopedFileSizeLimit>(OldConfig().size());
        ASSERT_TRUE(limit_->IsActive());
    }

    QString folder_;
    QString path_;
    std::unique_ptr<test::SmallDisk> disk_;
    std::unique_ptr<test::ScopedFileSizeLimit> limit_;
};

TEST_P(FailedConfigWrite, ReportsFailureAndKeepsTheOldFileByteForByte)
{
    MakeWritesFail();
    const ino_t inode = Inode(path_);
    // Starts as true, so that a write that never took place cannot pass for a reported failure.
    bool stored = true;
    if (GetParam().route == Route::kRename) {
        stored = ApplicationConfigFile(path_.toStdString()).SetRunning(1);
    } else {
        // Read and execute permission stay, so the file can still be found and opened; only
        // creating, renaming and removing entries is refused.
        ASSERT_TRUE(QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool ran = test::RunWithoutPermissionOverride(
            [&] { stored = ApplicationConfigFile(path_.toStdString()).SetRunning(1); });
        if (!ran)
            GTEST_SKIP() << "cannot give up the capabilities that override file modes";
    }
    // Lifted as soon as the write is over, so that the checks run without it.
    limit_.reset();

    EXPECT_FALSE(stored);
    // Both checks are needed: a write in place that broke off would change the bytes but keep the
    // inode, while a rename would change the inode even if the bytes were equal.
    EXPECT_EQ(ReadConfigBytes(path_), OldConfig());
    EXPECT_EQ(Inode(path_), inode);
    EXPECT_EQ(ApplicationConfigFile(path_.toStdString()).Role(), 3);
    QStringList left = QDir(folder_).entryList(QDir::Files);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("mirolan.cfg")}) << "no temporary file is left";

    // The disk object also exists when mounting failed and the size limit took its place, so the
    // pointer alone does not show that there is a disk to empty.
    if (disk_ && disk_->IsMounted()) {
        disk_->Unfill();
        EXPECT_TRUE(ApplicationConfigFile(path_.toStdString()).SetRunning(1)) << "works again with room";
        EXPECT_TRUE(ApplicationConfigFile(path_.toStdString()).IsRunning());
    }
}

// Each name is used both as the test's suffix and as its folder, so it must be unique and, for
// gtest, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, FailedConfigWrite,
    ::testing::Values(FailedWriteCase{"full_disk", Failure::kFullDisk, Route::kRename},
                      FailedWriteCase{"full_disk_in_place", Failure::kFullDisk, Route::kInPlace},
                      FailedWriteCase{"size_limit", Failure::kSizeLimit, Route::kRename},
                      FailedWriteCase{"size_limit_in_place", Failure::kSizeLimit, Route::kInPlace}),
    [](const auto& info) { return std::string(info.param.name); });

// The role is not touched by SetRunning; reading 3 again afterwards shows that a rewrite keeps the
// other settings.
const char kConfig[] =
    "application :\n{\n  user :\n  {\n    role = 3;\n  };\n  run :\n  {\n    isrun = 0;\n  };\n};\n";

TEST(ConfigWrite, FolderWithoutWritePermissionIsWrittenInPlace)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("readonly_folder"));
    const QString path = folder + "/mirolan.cfg";
    ASSERT_TRUE(WriteAll(path, kConfig));
    const ino_t inode = Inode(path);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    bool stored = false;
    bool refused = false;
    const bool ran = test::RunWithoutPermissionOverride([&] {
        // Runs under the same reduced rights as the write itself. If this file could be created, a
        // rename would be possible too and the test would not reach the in-place route.
        refused = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
        // The number is stored as given and not reduced to 1, and IsRunning takes 7 as running
        // too.
        stored = ApplicationConfigFile(path.toStdString()).SetRunning(7);
    });
    // Given back before the skip and the ASSERT below, since either returns from the test and
    // would leave the folder read-only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ran)
        GTEST_SKIP() << "cannot give up the capabilities that override file modes";
    ASSERT_TRUE(refused) << "the folder must refuse new files for this test to mean anything";

    EXPECT_TRUE(stored);
    EXPECT_TRUE(ApplicationConfigFile(path.toStdString()).IsRunning());
    EXPECT_TRUE(ReadConfigBytes(path).contains("isrun = 7;"));
    EXPECT_EQ(ApplicationConfigFile(path.toStdString()).Role(), 3);
    EXPECT_EQ(Inode(path), inode) << "written in place, not replaced";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("mirolan.cfg")});
}

TEST(ConfigWrite, LinkedFileIsWrittenAtItsTargetAndStaysALink)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("linked"));
    const QString real_folder = test::TestEnvironment::MakeFolder(QStringLiteral("linked_target"));
    const QString target = real_folder + "/shared.cfg";
    const QString link = folder + "/mirolan.cfg";
    ASSERT_TRUE(WriteAll(target, kConfig));
    // Mode 0640 differs from the 0600 that mkstemp gives and from the 0644 usual under a umask of
    // 022, so a new file that did not take over the old mode would show.
    ASSERT_TRUE(QFile::setPermissions(
        target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    // A rename onto the link's own path would turn the link into a plain file and leave the target
    // as it was, so the write has to go to the path the link leads to.
    EXPECT_TRUE(ApplicationConfigFile(link.toStdString()).SetRunning(1));

    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_TRUE(ReadConfigBytes(target).contains("isrun = 1;"));
    EXPECT_EQ(ApplicationConfigFile(target.toStdString()).Role(), 3);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode of the replaced file is kept";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("mirolan.cfg")});
    EXPECT_EQ(QDir(real_folder).entryList(QDir::Files), QStringList{QStringLiteral("shared.cfg")});
}

TEST(ConfigWrite, DanglingLinkIsNotReplacedByAFile)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("dangling"));
    const QString link = folder + "/mirolan.cfg";
    ASSERT_EQ(::symlink("nowhere.cfg", QFile::encodeName(link).constData()), 0);

    libconfig::Config config;
    config.getRoot().add("application", libconfig::Setting::TypeGroup);
    EXPECT_FALSE(WriteConfigFile(config, link.toStdString()));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // QDir lists a link without a target only under the System filter. The single entry also shows
    // that neither the missing target nor a temporary file was created here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("mirolan.cfg")});
}

}  // namespace
}  // namespace velqo
