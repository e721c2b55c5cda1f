#pragma once

#include "libbedrock/board_message.h"
#include "libbedrock/dao.h"

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace velqo {

// What the two board stores add to the data-access interface.
class BoardStore : public Dao<BoardMessage> {
public:
    virtual bool Connect(const std::string& name) = 0;
    virtual bool DisConnect() = 0;
    // Appends the rows whose timestamp lies in [from, to], in the order the
    // database returns them.
    virtual bool Lookup(int64_t from, int64_t to, std::list<BoardMessage>& items) = 0;
    virtual bool First(BoardMessage& item) = 0;
    virtual bool Last(BoardMessage& item) = 0;

protected:
    // Shared by both stores on their own connection.
    static bool LookupOn(const QString& connection, int64_t from, int64_t to, std::list<BoardMessage>& items);
    // Appends the rows the statement selects; a failed statement appends
    // nothing. Returns true.
    static bool SelectRows(const QString& connection, const QString& text, const QVariantList& values,
                           std::list<BoardMessage>& items);
    static bool CloseConnection(const QString& connection);
    static BoardMessage ReadRow(const QSqlQuery& query);
};

}  // namespace velqo
