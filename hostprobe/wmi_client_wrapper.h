#pragma once

#include "hostprobe/computer.h"
#include "hostprobe/output_message.h"
#include "hostprobe/variant_conversion.h"
#include "platform/wmi/hresult.h"
#include "platform/wmi/query_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace os {

// The inventory reader over the query layer: one query per operation, each
// row copied property by property into a record. Failures go only to the
// message sink. Bound to the thread that called Initialize.
class WmiClientWrapper : public Computer {
public:
    WmiClientWrapper();
    ~WmiClientWrapper() override;
    WmiClientWrapper(const WmiClientWrapper&) = delete;
    WmiClientWrapper& operator=(const WmiClientWrapper&) = delete;

    VELQO_OS_HARDWARE_OPERATIONS(VELQO_OS_DECLARE_OVERRIDE)
    VELQO_OS_SOFTWARE_OPERATIONS(VELQO_OS_DECLARE_OVERRIDE)

    // Enters the thread's apartment and connects; true when connected. A
    // second call on a connected client keeps what it holds.
    bool Initialize() override;

    // Marks each adapter whose interface does not sit on hardware as
    // virtual, matched by GUID (the interface name) against sys/class/net.
    // False, touching nothing, when that folder cannot be read.
    virtual bool IsVirtualAdapter(std::vector<NetworkAdapter>& adapters);
    // Share type → text; true for the eight known types. An unknown type
    // leaves `text`; an empty result becomes "未知".
    virtual bool ShareTypeToString(std::uint32_t type, std::wstring& text);
    // OS type code → its name; every unlisted code gives "未知".
    static void OSTypeValueToString(std::uint32_t value, std::wstring& text);
    // Leaves `text` as it was: languages are not named.
    static void OSLanguageValueToString(std::uint32_t value, std::wstring& text);

    // Drops the connection and ends this client's use of the apartment.
    void Release();

    bool IsConnected() const { return services_ != nullptr; }
    wmi::HResult LastResult() const { return hresult_; }

protected:
    // Fills one record from one row.
    template <class Record>
    using RowReader = std::function<void(const wmi::ClassObject& row, Record& record)>;

    void StringExceptionHandle(const wchar_t* text, std::wstring& out);
    void StringExceptionHandle(const wmi::Variant& value, std::wstring& out);

    // Runs `wql` and appends one record per row; on a failed query sends
    // `failure_text` (if any) and the code to the sink and leaves `out` alone; an
    // exception ends the operation with `exception_text`. True when every
    // row was read.
    template <class Record>
    bool RunQuery(const wchar_t* wql, const std::wstring& failure_text, const std::wstring& exception_text,
                  const RowReader<Record>& reader, std::vector<Record>& out);

    // Reads every named field of the record from the property of the same
    // name, converted by the field's type; `skip` names fields filled
    // another way. A property the row lacks leaves its field as constructed.
    template <class Record>
    static RowReader<Record> FieldReader(std::vector<std::wstring> skip = {});

    // A failure text followed by the status code in hexadecimal.
    static std::wstring WithCode(const std::wstring& text, wmi::HResult code);

    OutputMessage& Sink() { return *output_; }

private:
    template <class Record>
    void AppendRows(const RowReader<Record>& reader, std::vector<Record>& out);

    wmi::HResult hresult_ = wmi::kOk;
    std::unique_ptr<wmi::Locator> locator_;
    std::unique_ptr<wmi::Services> services_;
    std::unique_ptr<wmi::Enumerator> enumerator_;
    std::wstring namespace_;
    std::unique_ptr<OutputMessage> output_;
    bool apartment_entered_ = false;
};

template <class Record>
bool WmiClientWrapper::RunQuery(const wchar_t* wql, const std::wstring& failure_text,
                                const std::wstring& exception_text, const RowReader<Record>& reader,
                                std::vector<Record>& out)
{
    if (!services_)
        return false;  // not connected: nothing to ask
    try {
        enumerator_.reset();
        hresult_ = services_->ExecQuery(L"WQL", wql, wmi::kFlagForwardOnly | wmi::kFlagReturnImmediately,
                                        &enumerator_);
        if (wmi::Failed(hresult_)) {
            if (!failure_text.empty())
                output_->Output(WithCode(failure_text, hresult_));
            return false;
        }
        AppendRows(reader, out);
        return true;
    } catch (...) {
        output_->Output(exception_text);
        return false;
    }
}

template <class Record>
void WmiClientWrapper::AppendRows(const RowReader<Record>& reader, std::vector<Record>& out)
{
    while (enumerator_) {
        std::unique_ptr<wmi::ClassObject> row;
        hresult_ = enumerator_->Next(&row);
        if (!row)
            break;
        Record record;
        reader(*row, record);
        out.push_back(record);
    }
}

template <class Record>
WmiClientWrapper::RowReader<Record> WmiClientWrapper::FieldReader(std::vector<std::wstring> skip)
{
    return [skip = std::move(skip)](const wmi::ClassObject& row, Record& record) {
        ForEachField(record, [&](const wchar_t* name, auto& field) {
            std::wstring field_name(name);
            if (field_name.rfind(L"Reserved", 0) == 0)
                return;
            for (const std::wstring& skipped : skip) {
                if (skipped == field_name)
                    return;
            }
            wmi::Variant value;
            row.Get(field_name, &value);  // a missing property reads as empty
            AssignProperty(value, field);
        });
    };
}

}  // namespace os
}  // namespace velqo
