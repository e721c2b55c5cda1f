#include "libbedrock/user_dao.h"

#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// The user data folder, the one place of the client's per-user files.
QString NewFolder()
{
    return DirectoryManagerImpl().GetUserDataDirPath();
}
// The two places the database had before it.
QString OldFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}
QString EarlierFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void DropConnection()
{
    if (QSqlDatabase::contains(UserDao::ConnectionName()))
        QSqlDatabase::removeDatabase(UserDao::ConnectionName());
}

// A fresh pair of folders and no registered connection for every test.
class UserDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        DropConnection();
        for (const QString& folder : {NewFolder(), OldFolder(), EarlierFolder()})
            QDir(folder).removeRecursively();
    }
    void TearDown() override
    {
        DropConnection();
        QStandardPaths::setTestModeEnabled(false);
    }

    void Open()
    {
        ASSERT_TRUE(dao.Connect());
        ASSERT_TRUE(dao.CreateTable());
    }

    static MirolanUser User(const std::string& account, const std::string& role, int64_t time)
    {
        MirolanUser user;
        user.account = account;
        user.password = "pw-" + std::to_string(time);
        user.usertype = role;
        user.timestamp = time;
        return user;
    }

    static int Rows(const QString& where = QString())
    {
        QSqlQuery query(QSqlDatabase::database(UserDao::ConnectionName()));
        query.exec(QStringLiteral("SELECT COUNT(*) FROM mirolan_user ") + where);
        return query.next() ? query.value(0).toInt() : -1;
    }

    UserDao dao;
};

TEST_F(UserDaoTest, FirstStartCreatesFileAndExactTable)
{
    ASSERT_TRUE(dao.Connect());
    EXPECT_TRUE(QFile::exists(NewFolder() + "/config.data"));
    EXPECT_TRUE(dao.CreateTable());
    // A second call must ask first: a blind CREATE would fail here.
    EXPECT_TRUE(dao.CreateTable());

    QSqlQuery query(QSqlDatabase::database(UserDao::ConnectionName()));
    ASSERT_TRUE(query.exec("SELECT sql FROM sqlite_master WHERE name='mirolan_user'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(),
              "CREATE TABLE mirolan_user (account VARCHAR, password VARCHAR, icon VARCHAR, "
              "remember VARCHAR, autouser VARCHAR, usertype VARCHAR, timestamp INTEGER)");

    MirolanUser user = User("unchanged", "9", 7);
    EXPECT_FALSE(dao.SearchLast("1", user));
    EXPECT_FALSE(dao.Last(user));
    EXPECT_EQ(user.account, "unchanged");
}

// A store file that is no database (cut short, overwritten) is moved aside
// and a new one made, so accounts can be remembered again.
TEST_F(UserDaoTest, AFileThatIsNoDatabaseIsMovedAsideAndMadeAnew)
{
    ASSERT_TRUE(QDir().mkpath(NewFolder()));
    const QByteArray junk(8192, 'j');
    {
        QFile file(NewFolder() + "/config.data");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    Open();
    QFile aside(NewFolder() + "/config.data.damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), junk) << "kept as it was";
    EXPECT_EQ(dao.Insert(User("dora", "1", 100)), 0);
    MirolanUser found;
    ASSERT_TRUE(dao.QueryByKey("dora", "1", found));
    EXPECT_EQ(found.timestamp, 100);

    // A sound store stays where it is at the next start.
    DropConnection();
    UserDao again;
    ASSERT_TRUE(again.Connect());
    ASSERT_TRUE(again.QueryByKey("dora", "1", found));
}

// The login window and its model each connect: the second must not close
// the first's connection under its queries.
QStringList g_warnings;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

TEST_F(UserDaoTest, ASecondStoreSharesTheOpenConnection)
{
    Open();
    ASSERT_EQ(dao.Insert(User("dora", "1", 100)), 0);
    QSqlQuery held(QSqlDatabase::database(UserDao::ConnectionName()));
    ASSERT_TRUE(held.exec("SELECT account FROM mirolan_user"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    UserDao second;
    const bool connected = second.Connect() && second.CreateTable();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.value(0).toString(), "dora");
    MirolanUser found;
    EXPECT_TRUE(second.QueryByKey("dora", "1", found));
}

TEST_F(UserDaoTest, InsertKeepsOneRowPerAccountAndRole)
{
    Open();
    dao.Insert(User("alice", "1", 100));
    dao.Insert(User("alice", "1", 200));
    EXPECT_EQ(Rows(), 1);
    MirolanUser found;
    ASSERT_TRUE(dao.QueryByKey("alice", "1", found));
    EXPECT_EQ(found.timestamp, 200);
    EXPECT_EQ(found.password, "pw-200");

    dao.Insert(User("alice", "0", 300));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows("WHERE account='alice' AND usertype='0'"), 1);
}

TEST_F(UserDaoTest, AppRoleRewritesEveryRowOfTheAccount)
{
    Open();
    dao.Insert(User("bob", "0", 100));
    dao.Insert(User("bob", "1", 110));
    dao.Insert(User("carol", "1", 120));

    MirolanUser app = User("bob", "3", 500);
    app.autouser = "app_role";
    dao.Insert(app);

    EXPECT_EQ(Rows("WHERE account='bob'"), 2);
    EXPECT_EQ(Rows("WHERE account='bob' AND usertype='3' AND timestamp=500"), 2);
    EXPECT_EQ(Rows("WHERE account='carol' AND usertype='1'"), 1);
}

TEST_F(UserDaoTest, QuotesInValuesAreStoredAsGiven)
{
    Open();
    MirolanUser user = User("O'Brien", "1", 100);
    user.password = "it's'; DROP TABLE mirolan_user; --";
    dao.Insert(user);
    dao.Insert(User("O'Brien", "1", 200));  // the update path, same account
    EXPECT_EQ(Rows(), 1);

    MirolanUser found;
    ASSERT_TRUE(dao.QueryByKey("O'Brien", "", found));
    EXPECT_EQ(found.account, "O'Brien");
    EXPECT_EQ(found.timestamp, 200);
    ASSERT_TRUE(dao.SearchLast("1", found));
    EXPECT_EQ(found.account, "O'Brien");
}

TEST_F(UserDaoTest, NewestLoginPerRoleAndNewestStaff)
{
    Open();
    dao.Insert(User("t", "0", 900));
    dao.Insert(User("s-old", "1", 100));
    dao.Insert(User("s-new", "1", 300));
    dao.Insert(User("monitor", "2", 200));
    dao.Insert(User("adviser", "3", 250));

    MirolanUser found;
    ASSERT_TRUE(dao.SearchLast("1", found));
    EXPECT_EQ(found.account, "s-new");
    EXPECT_EQ(found.icon, "icon");
    EXPECT_EQ(found.remember, "0");
    ASSERT_TRUE(dao.Last(found));
    EXPECT_EQ(found.account, "adviser");  // never the newer teacher row

    MirolanUser untouched = User("keep", "5", 1);
    EXPECT_FALSE(dao.QueryByKey("nobody", "1", untouched));
    EXPECT_FALSE(dao.QueryByKey("s-new", "0", untouched));
    EXPECT_EQ(untouched.account, "keep");
}

TEST_F(UserDaoTest, TimestampReadsBackAsUnsigned32BitSeconds)
{
    Open();
    const struct {
        std::string account;
        int64_t stored;
        int64_t read;
    } cases[] = {
        {"now", 1700000000, 1700000000},
        {"last-32-bit", 4294967295LL, 4294967295LL},
        {"too-large", 4294967296LL, 0},
        {"negative", -5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        dao.Insert(User(c.account, "1", c.stored));
        MirolanUser found;
        ASSERT_TRUE(dao.QueryByKey(c.account, "1", found));
        EXPECT_EQ(found.timestamp, c.read);
    }
    QSqlQuery text(QSqlDatabase::database(UserDao::ConnectionName()));
    ASSERT_TRUE(text.exec("UPDATE mirolan_user SET timestamp='soon' WHERE account='now'"));
    MirolanUser found;
    ASSERT_TRUE(dao.QueryByKey("now", "1", found));
    EXPECT_EQ(found.timestamp, 0);
}

// Writes a database with one account at path on a connection of its own.
void MakeDatabase(const QString& path, const QString& account)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(
            query.exec("CREATE TABLE mirolan_user (account VARCHAR, password VARCHAR, "
                       "icon VARCHAR, remember VARCHAR, autouser VARCHAR, "
                       "usertype VARCHAR, timestamp INTEGER)"));
        ASSERT_TRUE(
            query.exec("INSERT INTO mirolan_user VALUES('" + account + "', 'p', 'icon', '1', '0', '1', 42)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("maker");
}

TEST_F(UserDaoTest, OldDatabaseIsMovedIntoTheDataFolder)
{
    for (const QString& old_folder : {OldFolder(), EarlierFolder()}) {
        SCOPED_TRACE(old_folder.toStdString());
        DropConnection();
        QDir(NewFolder()).removeRecursively();
        QDir().mkpath(old_folder);
        MakeDatabase(old_folder + "/config.data", "migrated");

        Open();
        EXPECT_TRUE(QFile::exists(NewFolder() + "/config.data"));
        EXPECT_FALSE(QFile::exists(old_folder + "/config.data"));
        EXPECT_FALSE(QDir(old_folder).exists());
        MirolanUser found;
        ASSERT_TRUE(dao.SearchLast("1", found));
        EXPECT_EQ(found.account, "migrated");
    }
}

TEST_F(UserDaoTest, FailedCopyKeepsTheOldDatabase)
{
    QDir().mkpath(OldFolder());
    MakeDatabase(OldFolder() + "/config.data", "old");
    // The new place is taken by a folder: the copy fails and so does the open.
    QDir().mkpath(NewFolder() + "/config.data");

    EXPECT_FALSE(dao.Connect());
    EXPECT_TRUE(QFile::exists(OldFolder() + "/config.data"));

    // A database already at the new place is not overwritten either.
    QDir(NewFolder() + "/config.data").removeRecursively();
    DropConnection();
    MakeDatabase(NewFolder() + "/config.data", "current");
    Open();
    EXPECT_TRUE(QFile::exists(OldFolder() + "/config.data"));
    MirolanUser found;
    ASSERT_TRUE(dao.SearchLast("1", found));
    EXPECT_EQ(found.account, "current");
}

TEST_F(UserDaoTest, OldDatabaseMovesWithTheRowsStillInItsWriteAheadLog)
{
    // A database whose last rows are only in its -wal file, as a crash leaves it.
    const QString scratch = QDir::tempPath() + "/wal-source";
    QDir().mkpath(scratch);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "wal-maker");
        db.setDatabaseName(scratch + "/config.data");
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(query.exec("PRAGMA wal_autocheckpoint=0"));
        ASSERT_TRUE(
            query.exec("CREATE TABLE mirolan_user (account VARCHAR, password VARCHAR, icon VARCHAR, "
                       "remember VARCHAR, autouser VARCHAR, usertype VARCHAR, timestamp INTEGER)"));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(query.exec(
                QString("INSERT INTO mirolan_user VALUES('u%1', 'p', 'icon', '1', '0', '1', %1)").arg(i)));
        QDir().mkpath(OldFolder());
        for (const char* suffix : {"", "-wal"})
            ASSERT_TRUE(
                QFile::copy(scratch + "/config.data" + suffix, OldFolder() + "/config.data" + suffix));
        db.close();
    }
    QSqlDatabase::removeDatabase("wal-maker");
    QDir(scratch).removeRecursively();

    Open();
    EXPECT_EQ(Rows(), 3);
    MirolanUser found;
    ASSERT_TRUE(dao.SearchLast("1", found));
    EXPECT_EQ(found.account, "u2");
    EXPECT_FALSE(QDir(OldFolder()).exists()) << "the old file and its side files are gone";
    EXPECT_EQ(QDir(NewFolder()).entryList(QDir::Files), QStringList{"config.data"});
}

TEST_F(UserDaoTest, OldFileThatIsNoReadableDatabaseIsKept)
{
    QDir().mkpath(OldFolder());
    const QByteArray damaged = "SQLite format 3" + QByteArray(4000, '\x7f');
    {
        QFile file(OldFolder() + "/config.data");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    Open();
    EXPECT_EQ(Rows(), 0) << "the new database starts empty";
    QFile old(OldFolder() + "/config.data");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), damaged) << "what could not be copied is kept as it was";
    EXPECT_EQ(QDir(NewFolder()).entryList(QDir::Files), QStringList{"config.data"}) << "no half copy is left";
}

}  // namespace
}  // namespace velqo
