#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

#include <memory>

class QSqlQuery;

namespace velqo {

// One statement prepared once on a named connection and run with new values
// each time, so a store that writes row after row does not parse its SQL per
// row. It is prepared again for another connection name, and once more when
// a run fails on the prepared statement: the connection under the name was
// closed and opened again, or replaced (the driver then drops its
// statements, so the stale one fails without touching anything). Copies
// share nothing: a copy prepares its own statement.
class PreparedStatement {
public:
    explicit PreparedStatement(QString text);
    PreparedStatement(const PreparedStatement& other);
    PreparedStatement& operator=(const PreparedStatement& other);
    ~PreparedStatement();

    // Binds values by position and runs the statement on the connection;
    // false on failure, with the driver's error in Query().
    bool Run(const QString& connection, std::initializer_list<QVariant> values);
    // The last query run; valid after the first Run.
    const QSqlQuery& Query() const;
    // Lets the statement go, before its connection is closed.
    void Release();

private:
    bool Prepare(const QString& connection);
    bool BindAndRun(std::initializer_list<QVariant> values);

    QString text_;
    QString connection_;
    std::unique_ptr<QSqlQuery> query_;
};

}  // namespace velqo
