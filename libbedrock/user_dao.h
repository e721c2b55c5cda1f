#pragma once

#include "libbedrock/dao.h"
#include "libbedrock/mirolan_user.h"

#include <QString>

namespace velqo {

// The remembered accounts in "config.data" of the per-user application data
// folder, on the Qt connection "sqlite1". Every value is bound, never spliced
// into statement text.
class UserDao : public Dao<MirolanUser> {
public:
    bool CreateTable() override;
    int Insert(const std::list<MirolanUser>& items) override;
    // Keeps one row per account and role; autouser "app_role" keys the row
    // by account alone and rewrites every row of that account. Returns 0, or
    // -1 when the write failed (reported to the StorageAlarm).
    int Insert(const MirolanUser& item) override;
    bool Update(const MirolanUser& item) override;
    // By account and role, or by account alone when role is empty.
    bool QueryByKey(const std::string& account, const std::string& role, MirolanUser& item) override;
    bool QueryByKey(const std::string& key, MirolanUser& item) override;
    bool QueryAll(std::list<MirolanUser>& items) override;
    bool Search(const std::list<MirolanUser>& items) override;
    bool Delete(const MirolanUser& item) override;

    // Opens the database, first moving a file left in the older
    // configuration folder. A file that is no database is moved aside to
    // "config.data.damaged" and a new one made. False when the file cannot
    // be opened.
    virtual bool Connect();
    // The most recent staff account (role above 1).
    virtual bool Last(MirolanUser& item);
    // The most recent account of the role.
    bool SearchLast(std::string role, MirolanUser& item);

    static QString ConnectionName();
};

}  // namespace velqo
