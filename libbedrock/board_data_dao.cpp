/*
 * Stores classroom messages in an SQLite file per name and day, reached through a named Qt
 * connection. Connect turns the name into a connection, a folder and a file; CreateTable, Insert
 * and Lookup then find the connection again by that name, so Connect must come first. BeginRows
 * and CommitRows bracket a run of single Inserts. Objects given the same name share one
 * connection, which Qt ties to the thread that created it.
 */
#include "libbedrock/board_data_dao.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/safe_name.h"
#include "libbedrock/sql_helpers.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace velqo {

namespace {

DirectoryManagerImpl& Folders()
{
    static DirectoryManagerImpl folders;
    return folders;
}

QString SafeStoreName(const std::string& name)
{
    return MakeSafeName(QString::fromStdString(name));
}

// Kept apart from every other connection name, "sqlite1" included.
QString ConnectionFor(const QString& safe_name)
{
    return QStringLiteral("board/") + safe_name;
}

}  // namespace

QString BoardDataDao::MakeNewReocrdDir(QString name)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The two-argument form of arg fills both places in one pass, so a "%1" inside the record path
    // or the name stays plain text.
    const QString folder = QStringLiteral("%1/%2").arg(
        Folders().GetRecordDirPath(), QStringLiteral("%1/%2").arg(today, MakeSafeName(name)));
    QDir().mkpath(folder);
    return folder;
}

bool BoardDataDao::Connect(const std::string& name)
{
    return Open(name, false);
}

bool BoardDataDao::Connect(const std::string& name, QString&)
{
    return Open(name, true);
}

bool BoardDataDao::Open(const std::string& name, bool log_folder)
{
    const QString safe = SafeStoreName(name);
    connection_name_ = ConnectionFor(safe);
    // A registered name ends the call here, so a second object with this name shares the first
    // one's file, in the folder of the day it was registered.
    if (QSqlDatabase::contains(connection_name_))
        return true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    const QString folder = MakeNewReocrdDir(safe);
    // MakeNewReocrdDir has already tried to make the folder, so this branch is a second attempt
    // after a failure, with its outcome logged.
    if (log_folder && !QDir(folder).exists()) {
        qDebug().noquote() << (QDir().mkpath(folder) ? QStringLiteral("路径创建成功")
                                                     : QStringLiteral("路径创建失败"));
    }
    db.setDatabaseName(folder + QLatin1Char('/') + safe + QStringLiteral(".data"));
    if (!db.open()) {
        qDebug().noquote() << QStringLiteral("无法建立数据库连接");
        return false;
    }
    // Messages arrive one by one during a lesson; the journal keeps each
    // insert cheap without giving up a consistent file.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

bool BoardDataDao::DisConnect()
{
    insert_.Release();
    return CloseConnection(connection_name_);
}

bool BoardDataDao::CreateTable()
{
    // The file is reopened during the day with its table in place, and a plain CREATE TABLE fails
    // on an existing name, hence the question first.
    QSqlDatabase db = OpenedConnection(connection_name_);
    if (TableExists(db, QStringLiteral("board_message")))
        return true;
    QSqlQuery query(db);
    return query.exec(
        QStringLiteral("CREATE TABLE board_message (data_size INT, msg_type VARCHAR, "
                       "timestamp VARCHAR, data VARCHAR)"));
}

bool BoardDataDao::BeginRows()
{
    // The false keeps Qt from opening a closed connection as a side effect of looking it up.
    QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
    return db.isOpen() && db.transaction();
}

bool BoardDataDao::CommitRows()
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
    if (!db.isOpen())
        return false;
    if (db.commit())
        return true;
    qDebug().noquote() << QStringLiteral("board rows not committed:") << db.lastError().text();
    // A failed commit can leave the transaction open. Rolling back ends it, so that the next
    // BeginRows can start, and gives up the rows of this batch.
    db.rollback();
    return false;
}

int BoardDataDao::Insert(const BoardMessage& item)
{
    if (insert_.Run(connection_name_, {item.data_size, QString::fromStdString(item.msg_type),
                                       QString::number(item.timestamp), QString::fromStdString(item.data)}))
        return 0;
    LogWriteFailure(insert_.Query());
    return -1;
}

bool BoardDataDao::Lookup(int64_t from, int64_t to, std::list<BoardMessage>& items)
{
    // The column's text type makes SQLite compare the integer bounds as text. Numbers with equally
    // many digits keep their order that way: 150 lies between 100 and 200.
    return LookupOn(connection_name_, from, to, items);
}

int BoardDataDao::Insert(const std::list<BoardMessage>&)
{
    return 0;
}
bool BoardDataDao::Update(const BoardMessage&)
{
    return true;
}
bool BoardDataDao::QueryAll(std::list<BoardMessage>&)
{
    return true;
}
bool BoardDataDao::First(BoardMessage&)
{
    return true;
}
bool BoardDataDao::Last(BoardMessage&)
{
    return true;
}
bool BoardDataDao::QueryByKey(const std::string&, const std::string&, BoardMessage&)
{
    return false;
}
bool BoardDataDao::QueryByKey(const std::string&, BoardMessage&)
{
    return false;
}
bool BoardDataDao::Search(const std::list<BoardMessage>&)
{
    return false;
}
bool BoardDataDao::Delete(const BoardMessage&)
{
    return false;
}

}  // namespace velqo
