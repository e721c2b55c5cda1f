#include "libbedrock/user_dao.h"

#include "libbedrock/database_move.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/sql_helpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace velqo {

namespace {

const char kFileName[] = "/config.data";

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

MirolanUser ReadRow(const QSqlQuery& query)
{
    MirolanUser user;
    std::string* texts[] = {&user.account,  &user.password, &user.icon,
                            &user.remember, &user.autouser, &user.usertype};
    for (int i = 0; i < 6; ++i)
        *texts[i] = query.value(i).toString().toStdString();
    // Read back as an unsigned 32-bit number of seconds; anything else is 0.
    bool ok = false;
    const uint stamp = query.value(6).toString().toUInt(&ok);
    user.timestamp = ok ? stamp : 0;
    return user;
}

// Runs a lookup and fills item from its first row.
bool FetchFirst(const QString& text, const QVariantList& values, MirolanUser& item)
{
    QSqlQuery query(OpenedConnection(UserDao::ConnectionName()));
    if (!RunBound(query, text, values) || !query.next())
        return false;
    item = ReadRow(query);
    return true;
}

// Moves the database out of the older folders, the latest first. The old
// file goes only once a checked copy is in place, so a failed copy loses
// nothing; a database already at the new place is kept and so is the old one.
void MoveOldDatabase(const QString& new_file)
{
    for (const auto where : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation}) {
        const QString old_folder = QStandardPaths::writableLocation(where);
        const QString old_file = old_folder + kFileName;
        if (old_folder.isEmpty() || old_file == new_file || !QFileInfo(old_file).isFile())
            continue;
        if (MoveSqliteDatabase(old_file, new_file))
            QDir().rmdir(old_folder);
    }
}

// SQLite opens any file; the first read tells whether it is a database.
bool IsUnreadableDatabase(const QSqlDatabase& db)
{
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return false;
    const QSqlError error = probe.lastError();
    // SQLITE_NOTADB
    return error.nativeErrorCode() == QLatin1String("26") ||
           error.databaseText().contains(QLatin1String("file is not a database"));
}

}  // namespace

QString UserDao::ConnectionName()
{
    return QStringLiteral("sqlite1");
}

bool UserDao::Connect()
{
    const QString folder = DirectoryManagerImpl().GetUserDataDirPath();
    const QString file = folder + kFileName;
    // The login window and its model each hold a store: the second shares
    // the first's open connection. Adding it again would close it under
    // the first's queries.
    if (QSqlDatabase::contains(ConnectionName())) {
        const QSqlDatabase open = QSqlDatabase::database(ConnectionName(), false);
        if (open.isOpen() && open.databaseName() == file)
            return true;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
    QDir().mkpath(folder);
    MoveOldDatabase(file);
    db.setDatabaseName(file);
    if (!db.open()) {
        qDebug().noquote() << QStringLiteral("无法建立数据库连接");
        return false;
    }
    if (!IsUnreadableDatabase(db))
        return true;
    // A file that is no database (cut short, overwritten) would refuse every
    // account for good: it goes aside and a new store starts.
    db.close();
    const QString aside = file + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(file, aside)) {
        qWarning().noquote() << "account store: the damaged" << file << "cannot be moved aside";
        return false;
    }
    qWarning().noquote() << "account store: a damaged" << file << "was moved to" << aside;
    return db.open();
}

bool UserDao::CreateTable()
{
    QSqlDatabase db = OpenedConnection(ConnectionName());
    if (TableExists(db, QStringLiteral("mirolan_user")))
        return true;
    QSqlQuery query(db);
    return query.exec(
        QStringLiteral("CREATE TABLE mirolan_user (account VARCHAR, password VARCHAR, icon VARCHAR, "
                       "remember VARCHAR, autouser VARCHAR, usertype VARCHAR, timestamp INTEGER)"));
}

int UserDao::Insert(const MirolanUser& item)
{
    const bool by_account = item.autouser == "app_role";
    MirolanUser existing;
    const bool found = by_account ? QueryByKey(item.account, std::string(), existing)
                                  : QueryByKey(item.account, item.usertype, existing);
    QSqlQuery query(OpenedConnection(ConnectionName()));
    const QVariantList common = {Text(item.password), Text(item.icon), Text(item.remember),
                                 Text(item.autouser), QVariant::fromValue<qlonglong>(item.timestamp)};
    bool ok;
    if (found && by_account) {
        ok = RunBound(query,
                      QStringLiteral("UPDATE mirolan_user SET password=?, icon=?, remember=?, "
                                     "autouser=?, timestamp=?, usertype=? WHERE account=?"),
                      common + QVariantList{Text(item.usertype), Text(item.account)});
    } else if (found) {
        ok = RunBound(query,
                      QStringLiteral("UPDATE mirolan_user SET password=?, icon=?, remember=?, "
                                     "autouser=?, timestamp=? WHERE account=? AND usertype=?"),
                      common + QVariantList{Text(item.account), Text(item.usertype)});
    } else {
        ok = RunBound(
            query, QStringLiteral("INSERT INTO mirolan_user VALUES(?, ?, ?, ?, ?, ?, ?)"),
            {Text(item.account), Text(item.password), Text(item.icon), Text(item.remember),
             Text(item.autouser), Text(item.usertype), QVariant::fromValue<qlonglong>(item.timestamp)});
    }
    if (ok)
        return 0;
    LogWriteFailure(query);
    return -1;
}

bool UserDao::QueryByKey(const std::string& account, const std::string& role, MirolanUser& item)
{
    if (role.empty())
        return FetchFirst(QStringLiteral("SELECT * FROM mirolan_user WHERE account=?"), {Text(account)},
                          item);
    return FetchFirst(QStringLiteral("SELECT * FROM mirolan_user WHERE account=? AND usertype=?"),
                      {Text(account), Text(role)}, item);
}

bool UserDao::Last(MirolanUser& item)
{
    return FetchFirst(QStringLiteral("SELECT * FROM mirolan_user WHERE usertype > 1 "
                                     "ORDER BY timestamp DESC LIMIT 1"),
                      {}, item);
}

bool UserDao::SearchLast(std::string role, MirolanUser& item)
{
    return FetchFirst(QStringLiteral("SELECT * FROM mirolan_user WHERE usertype=? "
                                     "ORDER BY timestamp DESC"),
                      {Text(role)}, item);
}

int UserDao::Insert(const std::list<MirolanUser>&)
{
    return 0;
}
bool UserDao::Update(const MirolanUser&)
{
    return true;
}
bool UserDao::QueryByKey(const std::string&, MirolanUser&)
{
    return true;
}
bool UserDao::QueryAll(std::list<MirolanUser>&)
{
    return true;
}
bool UserDao::Search(const std::list<MirolanUser>&)
{
    return true;
}
bool UserDao::Delete(const MirolanUser&)
{
    return true;
}

}  // namespace velqo
