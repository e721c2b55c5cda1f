#pragma once

#include "libbedrock/board_store.h"
#include "libbedrock/prepared_statement.h"

namespace velqo {

// The live store: one database per store name and day, in
// record/yyyy-MM-dd/<name>/<name>.data. The name comes from the server, so
// it is made safe before it names a folder, a file or a connection.
class BoardDataDao : public BoardStore {
public:
    bool CreateTable() override;
    int Insert(const std::list<BoardMessage>& items) override;
    // Stores the timestamp as decimal text. Returns 0, or -1 when the write
    // failed (reported to the StorageAlarm).
    int Insert(const BoardMessage& item) override;
    bool Update(const BoardMessage& item) override;
    bool QueryByKey(const std::string& first, const std::string& second, BoardMessage& item) override;
    bool QueryByKey(const std::string& key, BoardMessage& item) override;
    bool QueryAll(std::list<BoardMessage>& items) override;
    bool Search(const std::list<BoardMessage>& items) override;
    bool Delete(const BoardMessage& item) override;

    // True when this name's connection is registered already (nothing is
    // reopened) or its file opened.
    bool Connect(const std::string& name) override;
    bool DisConnect() override;
    // The timestamp column holds text, so the bounds compare as text.
    bool Lookup(int64_t from, int64_t to, std::list<BoardMessage>& items) override;
    bool First(BoardMessage& item) override;
    bool Last(BoardMessage& item) override;

    // As Connect, and logs whether a missing folder could be made. The second
    // text plays no part.
    bool Connect(const std::string& name, QString& unused);

    // Rows inserted between these two reach the file in one transaction:
    // a commit per row costs more than the row. False when the store is not
    // open (the rows are then written one by one, as without them).
    bool BeginRows();
    bool CommitRows();

    // Creates and returns record folder/today/<name>.
    static QString MakeNewReocrdDir(QString name);

private:
    bool Open(const std::string& name, bool log_folder);

    QString connection_name_;
    // Prepared once per connection; each row only binds its values.
    PreparedStatement insert_{QStringLiteral("INSERT INTO board_message VALUES(?, ?, ?, ?)")};
};

}  // namespace velqo
