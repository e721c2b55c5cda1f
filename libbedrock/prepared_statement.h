#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class QSqlQuery;
class QSqlDriver;

namespace velqo {

// One statement prepared once on a named connection and run with new values
// each time, so a store that writes row after row does not parse its SQL per
// row. It is prepared again when the connection under the name changed, and
// once more when a run fails on the prepared statement (the connection was
// closed and opened again meanwhile). Copies share nothing: a copy prepares
// its own statement.
class PreparedStatement {
public:
    explicit PreparedStatement(QString text);
    PreparedStatement(const PreparedStatement& other);
    PreparedStatement& operator=(const PreparedStatement& other);
    ~PreparedStatement();

    // Binds values by position and runs the statement on the connection;
    // false on failure, with the driver's error in Query().
    bool Run(const QString& connection, const QVariantList& values);
    // The last query run; valid after the first Run.
    const QSqlQuery& Query() const;
    // Lets the statement go, before its connection is closed.
    void Release();

private:
    bool Prepare(const QString& connection);
    bool BindAndRun(const QVariantList& values);

    QString text_;
    QString connection_;
    const QSqlDriver* driver_ = nullptr;
    std::unique_ptr<QSqlQuery> query_;
};

}  // namespace velqo
