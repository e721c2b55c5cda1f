#pragma once

#include <list>
#include <string>

namespace velqo {

// The data-access interface the account store and the board stores share.
template <typename T>
class Dao {
public:
    virtual ~Dao() = default;

    virtual bool CreateTable() = 0;
    virtual int Insert(const std::list<T>& items) = 0;
    virtual int Insert(const T& item) = 0;
    virtual bool Update(const T& item) = 0;
    virtual bool QueryByKey(const std::string& first, const std::string& second, T& item) = 0;
    virtual bool QueryByKey(const std::string& key, T& item) = 0;
    virtual bool QueryAll(std::list<T>& items) = 0;
    virtual bool Search(const std::list<T>& items) = 0;
    virtual bool Delete(const T& item) = 0;
};

}  // namespace velqo
