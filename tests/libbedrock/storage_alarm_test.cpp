// Full and read-only disks under the stores: small file systems of the
// test's own (tmpfs in a mount namespace of the test thread), where the
// stores' writes really fail.
#include "libbedrock/storage_alarm.h"

#include "libbedrock/board_data_dao.h"
#include "libbedrock/board_message_dao.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/user_dao.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace velqo {
namespace {

// A tmpfs of the given size (and read-only when asked) on a folder of the
// test's own, seen by the test thread only: it runs in a mount namespace of
// its own, whose mounts do not reach the machine's.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& name, const char* options)
        : folder_(test::TestEnvironment::MakeFolder(name))
    {
        // Runs once, at the first instance, and its result holds for all later ones. unshare moves
        // only the calling thread, so every instance has to be made on that same thread. Marking
        // the whole tree private stops later mounts from spreading back to the machine.
        static const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!isolated) {
            error_ = std::string("no mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::mount("tmpfs", folder_.toUtf8().constData(), "tmpfs", 0, options) != 0)
            error_ = std::string("no tmpfs: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~SmallFileSystem()
    {
        // MNT_DETACH takes the mount out of the tree even while files on it are still open; a
        // plain unmount would fail as busy.
        if (mounted_)
            ::umount2(folder_.toUtf8().constData(), MNT_DETACH);
    }
    // When this is false, Error() holds the reason and the folder is an ordinary one without a
    // size limit, so callers must check it first.
    bool Ready() const { return mounted_; }
    const std::string& Error() const { return error_; }
    QString Folder() const { return folder_; }

private:
    QString folder_;
    bool mounted_ = false;
    std::string error_;
};

// APPDATA, where the stores keep their files, for the scope.
class ScopedUserRoot {
public:
    explicit ScopedUserRoot(const QString& folder) : saved_(qgetenv("APPDATA"))
    {
        qputenv("APPDATA", folder.toUtf8());
    }
    ~ScopedUserRoot() { qputenv("APPDATA", saved_); }

private:
    QByteArray saved_;
};

// A row of 2000 data bytes, large enough that 400 of them (800,000 bytes) cannot fit on a 256 KiB
// disk.
BoardMessage Row(int64_t timestamp)
{
    BoardMessage message;
    message.msg_type = "01";
    message.timestamp = timestamp;
    message.data = std::string(2000, 'd');
    message.data_size = static_cast<int32_t>(message.data.size());
    return message;
}

MirolanUser Account(int n)
{
    MirolanUser user;
    // The number in front keeps each account distinct; the padding makes the row as large as a
    // message row.
    user.account = "account-" + std::to_string(n) + std::string(2000, 'a');
    user.usertype = "1";
    user.timestamp = static_cast<uint32_t>(n);
    return user;
}

void DropConnections()
{
    // connectionNames() returns a list by value, so removing connections while walking it is fine.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

// Each store on a file system that fills up: writes go well until it is
// full, then each failed one returns -1 and is reported, none is lost
// without a word.
TEST(StorageAlarm, EveryStoreReportsTheWritesAFullDiskRefuses)
{
    struct Store {
        const char* name;
        std::function<bool()> open;
        std::function<int(int)> insert;
    };
    BoardDataDao board;
    BoardMessageDao messages;
    UserDao accounts;
    // Captured by reference and set inside the loop, because the lambdas are built before any disk
    // exists.
    QString disk_folder;
    const Store stores[] = {
        {"board record", [&] { return board.Connect("lesson-full") && board.CreateTable(); },
         [&](int n) { return board.Insert(Row(n)); }},
        {"board message store",
         [&] {
             return messages.Connect((disk_folder + "/messages.data").toStdString()) &&
                    messages.CreateTable();
         },
         [&](int n) { return messages.Insert(Row(n)); }},
        {"account store", [&] { return accounts.Connect() && accounts.CreateTable(); },
         [&](int n) { return accounts.Insert(Account(n)); }},
    };
    int index = 0;
    for (const Store& store : stores) {
        SCOPED_TRACE(store.name);
        // Declared before the APPDATA override, so at the end of each round the variable is
        // restored first and the disk unmounted last.
        SmallFileSystem disk(QStringLiteral("full-%1").arg(index++), "size=256k");
        if (!disk.Ready())
            GTEST_SKIP() << disk.Error();
        ScopedUserRoot root(disk.Folder());
        disk_folder = disk.Folder();
        ASSERT_TRUE(store.open());
        // Attached after the store is open, so only failures from the inserts below are counted.
        QSignalSpy reports(StorageAlarm::Instance(), &StorageAlarm::SigWriteFailed);
        int written = 0;
        int result = 0;
        // Stops at the first failed insert, which is why exactly one report is expected
        // afterwards.
        for (int n = 1; n <= 400 && result == 0; ++n) {
            result = store.insert(n);
            written += result == 0;
        }
        EXPECT_GT(written, 10) << "writes go well until the disk is full";
        EXPECT_EQ(result, -1) << "256 KiB cannot take 800 KB";
        ASSERT_EQ(reports.count(), 1) << "the failed write, reported";
        // The signal's second argument carries the reason as text.
        EXPECT_TRUE(reports.first().at(1).toString().contains("full"))
            << reports.first().at(1).toString().toStdString();
        // The disk is still full, so another insert must fail and be reported again rather than
        // being silenced as a repeat.
        EXPECT_EQ(store.insert(1000), -1);
        EXPECT_EQ(reports.count(), 2) << "every failed write";
        // Both are disconnected in every round, whichever store was opened, and the Qt connections
        // are dropped before the disk goes away.
        board.DisConnect();
        messages.DisConnect();
        DropConnections();
    }
}

TEST(StorageAlarm, TellsWhyAFolderTakesNoFiles)
{
    // An empty string means the folder can be used.
    EXPECT_EQ(StorageAlarm::FolderTrouble(test::TestEnvironment::MakeFolder("roomy")), QString());

    const QString file = test::TestEnvironment::MakeFolder("plain") + "/file";
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A plain file stands where a parent folder would be needed, so no folder can be created below
    // it.
    EXPECT_TRUE(StorageAlarm::FolderTrouble(file + "/below").contains("cannot be made"));

    SmallFileSystem nearly_full("nearly-full", "size=1m");
    if (!nearly_full.Ready())
        GTEST_SKIP() << nearly_full.Error();
    // The disk is empty, yet 1 MiB in all already counts as too little room.
    EXPECT_TRUE(StorageAlarm::FolderTrouble(nearly_full.Folder() + "/user").contains("bytes free"))
        << StorageAlarm::FolderTrouble(nearly_full.Folder()).toStdString();

    SmallFileSystem read_only("read-only", "size=16m,mode=0755");
    // An assert rather than a skip: the mount above has just shown that this machine allows them.
    ASSERT_TRUE(read_only.Ready()) << read_only.Error();
    // Must happen while the disk is still writable; the remount below then turns the same mount
    // read-only with the folder in place.
    ASSERT_TRUE(QDir().mkpath(read_only.Folder() + "/user"));
    ASSERT_EQ(::mount("tmpfs", read_only.Folder().toUtf8().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                      "size=16m"),
              0)
        << std::strerror(errno);
    EXPECT_TRUE(StorageAlarm::FolderTrouble(read_only.Folder() + "/user").contains("read-only"));
    // This folder does not exist and cannot be made on a read-only disk. Only the presence of a
    // reason is checked, not its wording.
    EXPECT_FALSE(StorageAlarm::FolderTrouble(read_only.Folder() + "/other").isEmpty());
}

}  // namespace
}  // namespace velqo
