#pragma once

#include "libbedrock/board_store.h"
#include "libbedrock/prepared_statement.h"

namespace velqo {

// The older single-file store read by the replay window. It opens the file
// on a connection of its own, never the account store's.
class BoardMessageDao : public BoardStore {
public:
    // Creates the table; false when it exists already.
    bool CreateTable() override;
    // Inserts in order and stops at the first row that fails; the rows
    // written before it stay. Returns 0, or -1 once a row failed (reported
    // to the StorageAlarm).
    int Insert(const std::list<BoardMessage>& items) override;
    int Insert(const BoardMessage& item) override;
    // Re-times every "start-course" row; returns false in every case.
    bool Update(const BoardMessage& item) override;
    bool QueryByKey(const std::string& first, const std::string& second, BoardMessage& item) override;
    bool QueryByKey(const std::string& key, BoardMessage& item) override;
    bool QueryAll(std::list<BoardMessage>& items) override;
    bool Search(const std::list<BoardMessage>& items) override;
    bool Delete(const BoardMessage& item) override;

    // Opens the database file at path.
    bool Connect(const std::string& path) override;
    bool DisConnect() override;
    bool Lookup(int64_t from, int64_t to, std::list<BoardMessage>& items) override;
    // The first row the database returns; false when there is none.
    bool First(BoardMessage& item) override;
    // The row with the largest timestamp; false when there is none.
    bool Last(BoardMessage& item) override;

    // The connection of this store: each store has its own, so that two
    // replay windows open at once read their own files.
    QString ConnectionName() const { return connection_name_; }

private:
    static QString NextConnectionName();

    bool InsertOne(const BoardMessage& item);
    bool FetchOne(const QString& text, BoardMessage& item);

    // Prepared once per connection; each row only binds its values.
    const QString connection_name_ = NextConnectionName();
    PreparedStatement insert_{QStringLiteral("INSERT INTO board_message VALUES(?, ?, ?, ?)")};
};

}  // namespace velqo
