/*
 * Holds the connection that the query templates in the header read through. Initialize enters the
 * apartment, creates the locator and connects the services; Release gives these up in reverse
 * order. A null services_ means not connected, and hresult_ keeps the status of the last step
 * taken. The small helpers copy text out of variants and build failure messages.
 */
#include "hostprobe/wmi_client_wrapper.h"

#include "platform/wmi/apartment.h"

#include <sstream>

namespace velqo {
namespace os {

WmiClientWrapper::WmiClientWrapper()
    : namespace_(wmi::kDefaultNamespace), output_(std::make_unique<OutputDebugMessage>())
{
}

WmiClientWrapper::~WmiClientWrapper()
{
    Release();
}

bool WmiClientWrapper::Initialize()
{
    if (services_)
        return true;  // already connected: keep what is held
    hresult_ = wmi::InitializeApartment(wmi::ApartmentModel::kSingleThreaded);
    if (wmi::Failed(hresult_))
        return false;
    hresult_ = wmi::Locator::Create(&locator_);
    if (wmi::Succeeded(hresult_))
        hresult_ = locator_->ConnectServer(namespace_, &services_);
    if (wmi::Succeeded(hresult_))
        hresult_ = services_->SetProxyBlanket();
    // Undone here because apartment_entered_ is still false, so a later Release would not leave
    // the apartment.
    if (wmi::Failed(hresult_)) {
        services_.reset();
        locator_.reset();
        wmi::UninitializeApartment();
        return false;
    }
    apartment_entered_ = true;
    return true;
}

void WmiClientWrapper::Release()
{
    // The held objects go before the apartment they were made in. The flag keeps enter and leave
    // paired when the destructor follows an explicit Release.
    enumerator_.reset();
    services_.reset();
    locator_.reset();
    if (apartment_entered_) {
        wmi::UninitializeApartment();
        apartment_entered_ = false;
    }
}

void WmiClientWrapper::StringExceptionHandle(const wchar_t* text, std::wstring& out)
{
    CopyWideText(text, out);
}

void WmiClientWrapper::StringExceptionHandle(const wmi::Variant& value, std::wstring& out)
{
    // A null value leaves `out` as it was.
    if (value.IsNull())
        return;
    StringExceptionHandle(value.StringValue(), out);
}

std::wstring WmiClientWrapper::WithCode(const std::wstring& text, wmi::HResult code)
{
    std::wostringstream message;
    message << text << std::hex << std::uppercase << static_cast<std::uint32_t>(code);
    return message.str();
}

}  // namespace os
}  // namespace velqo
