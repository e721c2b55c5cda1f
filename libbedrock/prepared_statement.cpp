/*
 * Holds an SQL text with the query prepared from it, so that repeated runs only bind and execute.
 * Run tries the held query first and otherwise prepares a fresh one, which Query then exposes.
 */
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
        // The held query was prepared from the old text and must not outlive it.
        Release();
        text_ = other.text_;
    }
    return *this;
}

// Defined here because unique_ptr needs the complete QSqlQuery to delete it.
PreparedStatement::~PreparedStatement() = default;

bool PreparedStatement::Prepare(const QString& connection)
{
    const QSqlDatabase db = OpenedConnection(connection);
    query_ = std::make_unique<QSqlQuery>(db);
    connection_ = connection;
    return query_->prepare(text_);
}

bool PreparedStatement::BindAndRun(std::initializer_list<QVariant> values)
{
    int position = 0;
    for (const QVariant& value : values)
        query_->bindValue(position++, value);
    return query_->exec();
}

bool PreparedStatement::Run(const QString& connection, std::initializer_list<QVariant> values)
{
    // A failure with another cause, such as a violated constraint, also leads to the second
    // attempt, whose error then replaces the first.
    if (query_ && connection_ == connection && BindAndRun(values))
        return true;
    // A statement prepared before its connection was closed, reopened or
    // replaced no longer runs: prepare it anew once.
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
}

}  // namespace velqo
