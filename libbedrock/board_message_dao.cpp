/*
 * Reads and writes the board_message table of a database file whose path the caller gives. Each
 * object draws a connection name of its own when built, Connect registers it, and the statements
 * reach the database through that name, so Connect comes first. Both Inserts share InsertOne,
 * First and Last share FetchOne, and the range and full reads use the base class. Timestamps are
 * integers here, so they sort and compare as numbers.
 */
#include "libbedrock/board_message_dao.h"

#include "libbedrock/sql_helpers.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace velqo {

QString BoardMessageDao::NextConnectionName()
{
    static std::atomic<int> next{0};
    // The atomic increment gives stores built on different threads different numbers, starting
    // with board_replay_1; Qt would replace a connection registered again under the same name.
    return QStringLiteral("board_replay_%1").arg(++next);
}

bool BoardMessageDao::Connect(const std::string& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
    db.setDatabaseName(QString::fromStdString(path));
    if (!db.open()) {
        qDebug().noquote() << QStringLiteral("无法建立数据库连接");
        return false;
    }
    return true;
}

bool BoardMessageDao::DisConnect()
{
    insert_.Release();
    return CloseConnection(ConnectionName());
}

bool BoardMessageDao::CreateTable()
{
    QSqlQuery query(OpenedConnection(ConnectionName()));
    return query.exec(
        QStringLiteral("CREATE TABLE board_message (data_size INT, msg_type VARCHAR, "
                       "timestamp INTEGER, data VARCHAR)"));
}

bool BoardMessageDao::InsertOne(const BoardMessage& item)
{
    // Values bind by position, in the column order of CreateTable. QVariant has no constructor for
    // long, which int64_t can be, so the 64-bit type is named.
    if (insert_.Run(ConnectionName(),
                    {item.data_size, QString::fromStdString(item.msg_type),
                     QVariant::fromValue<qlonglong>(item.timestamp), QString::fromStdString(item.data)}))
        return true;
    LogWriteFailure(insert_.Query());
    return false;
}

int BoardMessageDao::Insert(const BoardMessage& item)
{
    return InsertOne(item) ? 0 : -1;
}

int BoardMessageDao::Insert(const std::list<BoardMessage>& items)
{
    // With no transaction around the loop, SQLite commits each row by itself: if the second of
    // three fails, the first is stored and the third is not tried.
    for (const BoardMessage& item : items) {
        if (!InsertOne(item))
            return -1;
    }
    return 0;
}

bool BoardMessageDao::Update(const BoardMessage& item)
{
    QSqlQuery query(OpenedConnection(ConnectionName()));
    if (item.data != "start-course") {
        // Nothing to re-time: logged like any other failed write.
        LogWriteFailure(query);
        return false;
    }
    // The data text serves as the key: an item with timestamp 5000 sets 5000 on each matching row,
    // and its msg_type and data_size are not used.
    if (!RunBound(query, QStringLiteral("UPDATE board_message SET timestamp=? WHERE data=?"),
                  {QVariant::fromValue<qlonglong>(item.timestamp), QString::fromStdString(item.data)}))
        LogWriteFailure(query);
    return false;
}

bool BoardMessageDao::FetchOne(const QString& text, BoardMessage& item)
{
    QSqlQuery query(OpenedConnection(ConnectionName()));
    // A failed statement and an empty table both end here, with the caller's item untouched.
    if (!RunBound(query, text, {}) || !query.next())
        return false;
    item = ReadRow(query);
    return true;
}

bool BoardMessageDao::First(BoardMessage& item)
{
    return FetchOne(QStringLiteral("SELECT * FROM board_message LIMIT 1"), item);
}

bool BoardMessageDao::Last(BoardMessage& item)
{
    return FetchOne(QStringLiteral("SELECT * FROM board_message ORDER BY timestamp DESC LIMIT 1"), item);
}

bool BoardMessageDao::Lookup(int64_t from, int64_t to, std::list<BoardMessage>& items)
{
    return LookupOn(ConnectionName(), from, to, items);
}

bool BoardMessageDao::QueryAll(std::list<BoardMessage>& items)
{
    // Rows are added behind what items already holds, so a caller that reuses a list clears it
    // first.
    return SelectRows(ConnectionName(), QStringLiteral("SELECT * FROM board_message"), {}, items);
}

bool BoardMessageDao::QueryByKey(const std::string&, const std::string&, BoardMessage&)
{
    return false;
}
bool BoardMessageDao::QueryByKey(const std::string&, BoardMessage&)
{
    return false;
}
bool BoardMessageDao::Search(const std::list<BoardMessage>&)
{
    return false;
}
bool BoardMessageDao::Delete(const BoardMessage&)
{
    return false;
}

}  // namespace velqo
