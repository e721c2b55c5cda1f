/*
 * Opens a SQLite connection, runs statements on it and turns result codes into exceptions. Open
 * comes first, because a statement copies the raw handle when it is built. Values are bound before
 * the first Step, and Text and Number then read the row that the last true Step reached. A
 * transaction issues its commands on the same connection, so it covers the statements run in
 * between.
 */
#include "tools/devserver/sqlite_statement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace velqo {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(db_);
}

void SqliteDatabase::Open(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        Fail(db_, "cannot open " + path);
    // A lock held by another connection is waited for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
}

void SqliteDatabase::Exec(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("sql failed: " + text);
    }
}

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const char* sql) : db_(db.Handle())
{
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
        Fail(db_, std::string("cannot prepare ") + sql);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may be a temporary.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail(db_, "cannot bind text");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t number)
{
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK)
        Fail(db_, "cannot bind number");
    return *this;
}

bool SqliteStatement::Step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    Fail(db_, "step failed");
}

void SqliteStatement::Run()
{
    while (Step()) {
    }
}

int SqliteStatement::Changes() const
{
    // SQLite counts per connection, so read this before another statement changes rows.
    return sqlite3_changes(db_);
}

std::string SqliteStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, so it counts the UTF-8 bytes; a NULL column gives an
    // empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

int64_t SqliteStatement::Number(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db)
{
    db_.Exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void SqliteTransaction::Commit()
{
    db_.Exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed one is still rolled back.
    done_ = true;
}

}  // namespace velqo
