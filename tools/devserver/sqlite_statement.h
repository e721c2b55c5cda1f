#pragma once

// A thin layer over the SQLite C interface: one connection and its prepared
// statements. Every failure throws std::runtime_error with SQLite's text, so
// a store operation either completes or reports why it did not.

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace velqo {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void Open(const std::string& path);
    void Exec(const std::string& sql);
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(const SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    SqliteStatement& Bind(int index, const std::string& text);
    SqliteStatement& Bind(int index, int64_t number);

    // Runs to the next row; false when there is none.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Rows changed by the last Run.
    int Changes() const;

    std::string Text(int column) const;
    int64_t Number(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE … COMMIT around a scope; rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    void Commit();

private:
    SqliteDatabase& db_;
    bool done_ = false;
};

}  // namespace velqo
