#pragma once

#include <string>

namespace velqo {

// A remote-control tool: the program driver and the remote-help controller
// that forwards to it. The local id and password are this computer's (what a
// supporter needs to reach it); the remote ones a partner's.
class IRemoteTool {
public:
    virtual ~IRemoteTool() = default;

    virtual bool Connect(const std::wstring& uid, const std::wstring& pwd) = 0;
    virtual bool Start() = 0;
    virtual void SetRemotePwd(const std::wstring& pwd) = 0;
    virtual std::wstring GetRemotePwd() = 0;
    virtual void SetRemoteUid(const std::wstring& uid) = 0;
    virtual std::wstring GetRemoteUid() = 0;
    virtual void SetLocalUid(const std::wstring& uid) = 0;
    virtual std::wstring GetLocalUid() = 0;
    virtual void SetLocalPwd(const std::wstring& pwd) = 0;
    virtual std::wstring GetLocalPwd() = 0;
};

}  // namespace velqo
