#pragma once

// Stand-in for the download progress interface of the Windows URL download
// service: the blocking downloader reports to it and stops when OnProgress
// answers with a failure code.

#include <cstdint>

namespace velqo {

using HRESULT = int32_t;

constexpr HRESULT kS_OK = 0;
constexpr HRESULT kE_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT kE_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The status codes OnProgress receives.
enum BindStatus : unsigned long {
    BINDSTATUS_CONNECTING = 2,
    BINDSTATUS_REDIRECTING = 3,
    BINDSTATUS_BEGINDOWNLOADDATA = 4,
    BINDSTATUS_DOWNLOADINGDATA = 5,
    BINDSTATUS_ENDDOWNLOADDATA = 6,
};

class IBindStatusCallback {
public:
    virtual ~IBindStatusCallback() = default;

    virtual HRESULT QueryInterface(const void* iid, void** object)
    {
        if (object)
            *object = nullptr;
        return kE_NOINTERFACE;
    }
    virtual unsigned long AddRef() { return 1; }
    virtual unsigned long Release() { return 0; }
    virtual HRESULT OnStartBinding(unsigned long reserved, void* binding) { return kS_OK; }
    virtual HRESULT GetPriority(long* priority) { return kS_OK; }
    virtual HRESULT OnLowResource(unsigned long reserved) { return kS_OK; }
    // bytes so far and total (0 when unknown); a failure code cancels.
    virtual HRESULT OnProgress(unsigned long progress, unsigned long progress_max, unsigned long status,
                               const wchar_t* status_text) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, const wchar_t* error) { return kS_OK; }
    virtual HRESULT GetBindInfo(unsigned long* flags, void* info) { return kS_OK; }
    virtual HRESULT OnDataAvailable(unsigned long flags, unsigned long size, void* format, void* medium)
    {
        return kS_OK;
    }
    virtual HRESULT OnObjectAvailable(const void* iid, void* object) { return kS_OK; }
};

}  // namespace velqo
