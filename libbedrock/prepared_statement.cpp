#include "libbedrock/prepared_statement.h"

#include "libbedrock/sql_helpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace velqo {

PreparedStatement::PreparedStatement(QString text) : text_(std::move(text)) {}

PreparedStatement::PreparedStatement(const PreparedStatement& other) : text_(other.text_) {}

PreparedStatement& PreparedStatement::operator=(const PreparedStatement& other)
{
    if (this != &other) {
        Release();
        text_ = other.text_;
    }
    return *this;
}

PreparedStatement::~PreparedStatement() = default;

bool PreparedStatement::Prepare(const QString& connection)
{
    const QSqlDatabase db = OpenedConnection(connection);
    query_ = std::make_unique<QSqlQuery>(db);
    connection_ = connection;
    driver_ = db.driver();
    return query_->prepare(text_);
}

bool PreparedStatement::BindAndRun(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query_->bindValue(i, values.at(i));
    return query_->exec();
}

bool PreparedStatement::Run(const QString& connection, const QVariantList& values)
{
    const bool current =
        query_ && connection_ == connection && driver_ == QSqlDatabase::database(connection, false).driver();
    if (current && BindAndRun(values))
        return true;
    // A statement prepared before the connection was closed and opened again
    // no longer runs: prepare it anew once.
    return Prepare(connection) && BindAndRun(values);
}

const QSqlQuery& PreparedStatement::Query() const
{
    static const QSqlQuery none;
    return query_ ? *query_ : none;
}

void PreparedStatement::Release()
{
    query_.reset();
    connection_.clear();
    driver_ = nullptr;
}

}  // namespace velqo
