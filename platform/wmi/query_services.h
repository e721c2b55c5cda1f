#pragma once

#include "platform/wmi/hresult.h"
#include "platform/wmi/row.h"

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// One object of a query's result.
class ClassObject {
public:
    explicit ClassObject(Row row);
    // The property's value, or kNotFound.
    HResult Get(const std::wstring& name, Variant* value) const;

private:
    Row row_;
};

// Hands out a query's objects one at a time, forward only.
class Enumerator {
public:
    explicit Enumerator(std::vector<Row> rows);
    // kOk with the next object, or kFalse and a null object at the end.
    HResult Next(std::unique_ptr<ClassObject>* object);

private:
    std::vector<Row> rows_;
    size_t next_ = 0;
};

// A connection to the namespace; queries go to the current row source.
class Services {
public:
    HResult SetProxyBlanket();
    // `language` must be "WQL"; the query text as WqlQuery accepts it.
    HResult ExecQuery(const std::wstring& language, const std::wstring& query, long flags,
                      std::unique_ptr<Enumerator>* enumerator);
};

// Makes connections; needs an initialised apartment on the calling thread.
class Locator {
public:
    static HResult Create(std::unique_ptr<Locator>* locator);
    // Only the namespace "root\cimv2" exists.
    HResult ConnectServer(const std::wstring& name_space, std::unique_ptr<Services>* services);
};

constexpr const wchar_t* kDefaultNamespace = L"root\\cimv2";
constexpr long kFlagForwardOnly = 0x20;
constexpr long kFlagReturnImmediately = 0x10;

}  // namespace wmi
}  // namespace velqo
