/*
 * Takes a query from connection to result objects. Locator hands out a Services for the one known
 * namespace, ExecQuery parses the text, asks the current row source for rows, filters and trims
 * them, and an Enumerator gives them out one by one. The result is complete before ExecQuery
 * returns, so installing another row source later does not affect an Enumerator that already
 * exists.
 */
#include "platform/wmi/query_services.h"

#include "platform/wmi/apartment.h"
#include "platform/wmi/row_source.h"
#include "platform/wmi/wql_query.h"

namespace velqo {
namespace wmi {

namespace {

Row Project(const Row& row, const std::vector<std::wstring>& properties)
{
    // An empty list stands for SELECT *, so the row passes through whole.
    if (properties.empty())
        return row;
    Row projected;
    for (const std::wstring& name : properties) {
        Variant value;
        // A property the row lacks is left out rather than set to null, so Get on the resulting
        // object reports kNotFound for it.
        if (Succeeded(row.Get(name, &value)))
            projected.Set(name, value);
    }
    return projected;
}

}  // namespace

ClassObject::ClassObject(Row row) : row_(std::move(row)) {}

HResult ClassObject::Get(const std::wstring& name, Variant* value) const
{
    return row_.Get(name, value);
}

Enumerator::Enumerator(std::vector<Row> rows) : rows_(std::move(rows)) {}

HResult Enumerator::Next(std::unique_ptr<ClassObject>* object)
{
    if (!object)
        return kInvalidArg;
    // next_ stays put once the end is reached, so further calls keep returning kFalse.
    if (next_ >= rows_.size()) {
        object->reset();
        return kFalse;
    }
    *object = std::make_unique<ClassObject>(std::move(rows_[next_++]));
    return kOk;
}

HResult Services::SetProxyBlanket()
{
    return kOk;
}

HResult Services::ExecQuery(const std::wstring& language, const std::wstring& query, long,
                            std::unique_ptr<Enumerator>* enumerator)
{
    if (!enumerator)
        return kInvalidArg;
    // Cleared before any check of the query, so each failure below leaves the caller with a null
    // enumerator.
    enumerator->reset();
    if (!NamesEqual(language, L"WQL"))
        return kInvalidQueryType;
    std::optional<WqlQuery> parsed = WqlQuery::Parse(query);
    if (!parsed)
        return kInvalidQuery;
    std::vector<Row> rows;
    HResult hr = CurrentRowSource()->Query(parsed->class_name, parsed->properties, &rows);
    if (Failed(hr))
        return hr;
    std::vector<Row> result;
    // Matches sees the row as the source gave it, before Project drops properties, so WHERE can
    // test one that is not selected if the source returned it.
    for (const Row& row : rows) {
        if (parsed->Matches(row))
            result.push_back(Project(row, parsed->properties));
    }
    *enumerator = std::make_unique<Enumerator>(std::move(result));
    return kOk;
}

HResult Locator::Create(std::unique_ptr<Locator>* locator)
{
    if (!locator)
        return kInvalidArg;
    if (ApartmentUseCount() == 0)
        return kNotInitialized;
    *locator = std::make_unique<Locator>();
    return kOk;
}

HResult Locator::ConnectServer(const std::wstring& name_space, std::unique_ptr<Services>* services)
{
    if (!services)
        return kInvalidArg;
    if (!NamesEqual(name_space, kDefaultNamespace))
        return kInvalidNamespace;
    *services = std::make_unique<Services>();
    return kOk;
}

}  // namespace wmi
}  // namespace velqo
