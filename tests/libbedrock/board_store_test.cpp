/*
 * Runs the two stores of timestamped board messages against real database files. BoardDataDao is
 * opened by name and keeps its file in a folder of that name below the current day, while
 * BoardMessageDao is opened by file path. Both go through connect, create table, insert and
 * lookup, and the tests compare the payloads that come back, in order. Tests of named stores
 * redirect the application data folder before they connect.
 */
#include "libbedrock/board_data_dao.h"
#include "libbedrock/board_message_dao.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/user_dao.h"
#include "tests/support/test_environment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace velqo {
namespace {

// The size follows from the payload in bytes, so Message(10, "a") has data_size 1, and the type is
// the same "01" for each row built here.
BoardMessage Message(int64_t timestamp, const std::string& data)
{
    BoardMessage message;
    message.data_size = static_cast<int32_t>(data.size());
    message.msg_type = "01";
    message.timestamp = timestamp;
    message.data = data;
    return message;
}

std::vector<std::string> Data(const std::list<BoardMessage>& items)
{
    std::vector<std::string> data;
    for (const BoardMessage& item : items)
        data.push_back(item.data);
    return data;
}

// Rebuilds the expected place without asking the store: record folder, day, name. The name has to
// be given as it appears on disk, with separators already replaced.
QString TodayFolder(const QString& name)
{
    return DirectoryManagerImpl().GetRecordDirPath() + "/" + QDate::currentDate().toString("yyyy-MM-dd") +
           "/" + name;
}

// Board stores live below the per-user data folder; this gives them a private
// one so the other tests still see an untouched application data folder.
class ScopedAppData {
public:
    // The old value is read in the initialiser, before the body overwrites it. The destructor
    // writes it back even when a failed ASSERT returns early from the test.
    ScopedAppData() : saved_(qgetenv("APPDATA"))
    {
        qputenv("APPDATA", test::TestEnvironment::MakeFolder("board-appdata").toUtf8());
    }
    ~ScopedAppData() { qputenv("APPDATA", saved_); }

private:
    QByteArray saved_;
};

TEST(BoardMessageRecord, StartsEmpty)
{
    const BoardMessage message;
    EXPECT_EQ(message.data_size, 0);
    EXPECT_EQ(message.timestamp, 0);
    EXPECT_TRUE(message.msg_type.empty() && message.data.empty());
}

TEST(BoardDataDao, StoresPerNameAndDayAndLooksUpInclusively)
{
    ScopedAppData appdata;
    const std::string name = "5f0c2a4e-1b7d-4c11-9a0e-0123456789ab";
    BoardDataDao store;
    QString unused;
    ASSERT_TRUE(store.Connect(name, unused));
    ASSERT_TRUE(store.CreateTable());
    // A second CreateTable on this store succeeds, whereas BoardMessageDao answers false for a
    // table that exists.
    EXPECT_TRUE(store.CreateTable());
    const QString file =
        TodayFolder(QString::fromStdString(name)) + "/" + QString::fromStdString(name) + ".data";
    EXPECT_TRUE(QFile::exists(file));

    // Inserted out of time order: lookup keeps the order of insertion.
    store.Insert(Message(1520000000300, "c"));
    store.Insert(Message(1520000000100, "a"));
    store.Insert(Message(1520000000200, "b"));
    store.Insert(Message(1520000000400, "d"));

    // The list is not empty at the start, which shows that Lookup appends and leaves earlier items
    // in front.
    std::list<BoardMessage> found{Message(1, "kept")};
    // The limits are the exact times of a and c, and both come back, so both ends are included; d
    // lies 100 beyond the upper one.
    EXPECT_TRUE(store.Lookup(1520000000100, 1520000000300, found));
    EXPECT_EQ(Data(found), (std::vector<std::string>{"kept", "c", "a", "b"}));
    EXPECT_EQ(found.back().timestamp, 1520000000200);
    EXPECT_EQ(found.back().msg_type, "01");
    EXPECT_EQ(found.back().data_size, 1);

    // Registered already: true at once, and the same database is used.
    BoardDataDao again;
    EXPECT_TRUE(again.Connect(name));
    std::list<BoardMessage> all;
    // This object created no table and inserted nothing, so the four rows show that it reads the
    // database the first store opened.
    again.Lookup(0, 9999999999999, all);
    EXPECT_EQ(all.size(), 4u);
    store.DisConnect();
}

TEST(BoardDataDao, ASecondConnectOfARegisteredNameTouchesNothing)
{
    ScopedAppData appdata;
    BoardDataDao store;
    ASSERT_TRUE(store.Connect("registered"));
    const QString folder = TodayFolder("registered");
    // The folder goes while the name stays registered, so a Connect that did any file work would
    // bring it back and fail the last check.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    BoardDataDao again;
    QString unused;
    EXPECT_TRUE(again.Connect("registered", unused));
    EXPECT_TRUE(again.Connect("registered"));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST(BoardDataDao, InsertsGoOnWhateverHappensToTheConnection)
{
    ScopedAppData appdata;
    BoardDataDao store;
    ASSERT_TRUE(store.Connect("reconnected"));
    store.Insert(Message(1, "before the table"));  // fails and is logged
    ASSERT_TRUE(store.CreateTable());
    store.Insert(Message(2, "a"));
    // Another store on the same name closes the connection under this one.
    BoardDataDao other;
    ASSERT_TRUE(other.Connect("reconnected"));
    other.DisConnect();
    // Nothing calls Connect from here to the lookup, so b, c and d are only found if the store
    // opens the database again when it needs it. The table is in the file and outlives the closed
    // connection.
    store.Insert(Message(3, "b"));
    store.DisConnect();
    store.Insert(Message(4, "c"));
    // Copies write on their own.
    BoardDataDao copy = store;
    copy.Insert(Message(5, "d"));
    std::list<BoardMessage> found;
    EXPECT_TRUE(store.Lookup(0, 9, found));
    EXPECT_EQ(Data(found), (std::vector<std::string>{"a", "b", "c", "d"}));
    store.DisConnect();
}

TEST(BoardDataDao, MissingTableLooksUpNothing)
{
    ScopedAppData appdata;
    BoardDataDao store;
    ASSERT_TRUE(store.Connect("no-table"));
    store.Insert(Message(1, "lost"));
    std::list<BoardMessage> found;
    // Lookup answers true although the table does not exist, so its result does not tell a missing
    // table from a range without rows.
    EXPECT_TRUE(store.Lookup(0, 10, found));
    EXPECT_TRUE(found.empty());
}

TEST(BoardDataDao, ServerNamesStayInsideTheRecordFolder)
{
    ScopedAppData appdata;
    const QString record = DirectoryManagerImpl().GetRecordDirPath();
    // In these names each dot, slash and backslash turns into one underscore: the six characters
    // of "../../" give six underscores before "escape". A name with none of them stays as it is.
    const struct {
        std::string name;
        QString folder;
    } cases[] = {
        {"../../escape", "______escape"}, {"/etc/passwd", "_etc_passwd"}, {"a\\b", "a_b"}, {"..", "__"},
        {"sqlite1", "sqlite1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(BoardDataDao::MakeNewReocrdDir(QString::fromStdString(c.name)).startsWith(record + "/"));
        BoardDataDao store;
        ASSERT_TRUE(store.Connect(c.name));
        // The prefix check above is only textual and would accept a path with ".." further on, so
        // the exact file is looked for as well.
        EXPECT_TRUE(QFile::exists(TodayFolder(c.folder) + "/" + c.folder + ".data"));
    }
    EXPECT_FALSE(QFile::exists(record + "/escape"));
    // A store named like the account connection still has its own.
    EXPECT_FALSE(QSqlDatabase::contains(UserDao::ConnectionName()));
}

// Opens the store on a file with its table made. If an ASSERT in SetUp fails, gtest skips the test
// body but still runs TearDown.
class BoardMessageDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = test::TestEnvironment::MakeFolder("replay") + "/replay.data";
        ASSERT_TRUE(store.Connect(path.toStdString()));
        ASSERT_TRUE(store.CreateTable());
    }
    void TearDown() override { store.DisConnect(); }

    QString path;
    BoardMessageDao store;
};

TEST_F(BoardMessageDaoTest, FirstLastAndQueries)
{
    EXPECT_FALSE(store.CreateTable());  // exists already
    // The item is filled beforehand to show that First and Last leave it untouched when there is
    // no row.
    BoardMessage item = Message(7, "unchanged");
    EXPECT_FALSE(store.First(item));
    EXPECT_FALSE(store.Last(item));
    EXPECT_EQ(item.data, "unchanged");

    // Insertion order and time order differ on purpose. First gives b, which was inserted first,
    // not a with the lowest time; Last gives c with the highest time, 30, not a, which was
    // inserted last.
    store.Insert(std::list<BoardMessage>{Message(20, "b"), Message(30, "c"), Message(10, "a")});
    ASSERT_TRUE(store.First(item));
    EXPECT_EQ(item.data, "b");
    ASSERT_TRUE(store.Last(item));
    EXPECT_EQ(item.data, "c");

    std::list<BoardMessage> all;
    EXPECT_TRUE(store.QueryAll(all));
    EXPECT_EQ(Data(all), (std::vector<std::string>{"b", "c", "a"}));
    std::list<BoardMessage> range;
    store.Lookup(10, 20, range);
    EXPECT_EQ(Data(range), (std::vector<std::string>{"b", "a"}));
}

TEST_F(BoardMessageDaoTest, FailingRowStopsListInsertAndKeepsEarlierRows)
{
    // The trigger makes the database itself refuse one chosen row. RAISE(ABORT) undoes the failing
    // statement only, so rows written by earlier statements stay.
    QSqlQuery trigger(QSqlDatabase::database(store.ConnectionName()));
    ASSERT_TRUE(
        trigger.exec("CREATE TRIGGER refuse BEFORE INSERT ON board_message "
                     "WHEN NEW.data = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    store.Insert(
        std::list<BoardMessage>{Message(1, "one"), Message(2, "two"), Message(3, "bad"), Message(4, "four")});
    std::list<BoardMessage> all;
    store.QueryAll(all);
    // The row "four" would have been accepted, but insertion ends at "bad". The rows before it
    // remain, so a list is not written as all or nothing.
    EXPECT_EQ(Data(all), (std::vector<std::string>{"one", "two"}));
}

TEST_F(BoardMessageDaoTest, InsertsFollowTheConnectionToANewFile)
{
    store.Insert(Message(1, "first file"));
    const QString second = test::TestEnvironment::MakeFolder("replay-second") + "/replay.data";
    // Connecting to another path while connected moves the store. An insert still tied to the
    // first file would put the next row there.
    ASSERT_TRUE(store.Connect(second.toStdString()));
    ASSERT_TRUE(store.CreateTable());
    store.Insert(Message(2, "second file"));
    std::list<BoardMessage> all;
    store.QueryAll(all);
    EXPECT_EQ(Data(all), (std::vector<std::string>{"second file"}));

    // Going back needs no CreateTable, because table and row are in the file. Finding one row also
    // shows that the second message did not land here.
    ASSERT_TRUE(store.Connect(path.toStdString()));
    all.clear();
    store.QueryAll(all);
    EXPECT_EQ(Data(all), (std::vector<std::string>{"first file"}));
}

// Collects the debug lines written while it lives.
class DebugLines {
public:
    DebugLines() : previous_(qInstallMessageHandler(&DebugLines::Handle)) { lines().clear(); }
    ~DebugLines() { qInstallMessageHandler(previous_); }
    // Qt takes a plain function as handler, which has no object to reach, so the lines are kept in
    // a static list that each new DebugLines clears.
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_;
};

TEST_F(BoardMessageDaoTest, StartCourseRowsAreRetimed)
{
    store.Insert(Message(5, "start-course"));
    store.Insert(Message(6, "other"));
    {
        DebugLines debug;
        // Update answers false even though the row is re-timed, as the time of 99 read back below
        // shows. Only the silent log tells this case from the failed one that follows.
        EXPECT_FALSE(store.Update(Message(99, "start-course")));
        EXPECT_TRUE(DebugLines::lines().isEmpty()) << DebugLines::lines().join('|').toStdString();
        // Any other message re-times nothing and is logged as a failed write.
        EXPECT_FALSE(store.Update(Message(99, "other")));
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_TRUE(DebugLines::lines().at(0).endsWith(QStringLiteral("插入失败")));
    }
    BoardMessage last;
    ASSERT_TRUE(store.Last(last));
    EXPECT_EQ(last.data, "start-course");
    EXPECT_EQ(last.timestamp, 99);
    std::list<BoardMessage> rest;
    store.Lookup(6, 6, rest);
    EXPECT_EQ(Data(rest), (std::vector<std::string>{"other"}));
}

TEST_F(BoardMessageDaoTest, ReplayAndAccountStoreDoNotShareAConnection)
{
    // The account store connects after the fixture's store, so a shared connection name would take
    // away the connection that the insert below relies on.
    UserDao accounts;
    ASSERT_TRUE(accounts.Connect());
    ASSERT_TRUE(accounts.CreateTable());
    store.Insert(Message(1, "still here"));
    std::list<BoardMessage> all;
    store.QueryAll(all);
    EXPECT_EQ(Data(all), (std::vector<std::string>{"still here"}));
    // TearDown closes only the fixture's store. ServerNamesStayInsideTheRecordFolder expects this
    // name to be unregistered, so leaving it behind would make that test depend on the order of
    // running.
    QSqlDatabase::removeDatabase(UserDao::ConnectionName());
}

}  // namespace
}  // namespace velqo
