/*
 * Holds the reading code that both board stores share. LookupOn supplies the range query,
 * SelectRows runs a statement on the named connection, and ReadRow turns each result row into a
 * BoardMessage.
 */
#include "libbedrock/board_store.h"

#include "libbedrock/sql_helpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace velqo {

bool BoardStore::LookupOn(const QString& connection, int64_t from, int64_t to, std::list<BoardMessage>& items)
{
    return SelectRows(connection,
                      QStringLiteral("SELECT * FROM board_message WHERE timestamp >= ? AND timestamp <= ?"),
                      {QVariant::fromValue<qlonglong>(from), QVariant::fromValue<qlonglong>(to)}, items);
}

bool BoardStore::SelectRows(const QString& connection, const QString& text, const QVariantList& values,
                            std::list<BoardMessage>& items)
{
    QSqlQuery query(OpenedConnection(connection));
    if (RunBound(query, text, values)) {
        while (query.next())
            items.push_back(ReadRow(query));
    }
    return true;
}

bool BoardStore::CloseConnection(const QString& connection)
{
    OpenedConnection(connection).close();
    return true;
}

BoardMessage BoardStore::ReadRow(const QSqlQuery& query)
{
    BoardMessage message;
    // Columns are taken by position, so the SELECT * statements depend on the column order in each
    // store's CreateTable.
    message.data_size = query.value(0).toInt();
    message.msg_type = query.value(1).toString().toStdString();
    // The conversion also parses decimal text, so a timestamp stored as "1500" comes back as 1500.
    message.timestamp = query.value(2).toLongLong();
    message.data = query.value(3).toString().toStdString();
    return message;
}

}  // namespace velqo
