#pragma once

#include "mirolan/backend/reply_metatypes.h"
#include "mirolan/support/i_remote_tool.h"
#include "mirolan/support/team_viewer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

namespace velqo {

class PasswordWnd;
class RemoteNotifyWidget;

// Runs a remote-help request during a lesson: starts the remote-control
// program, opens the request form, sends the request and remembers its id;
// asked again, it polls the request's state and, while support has not
// answered, offers to withdraw or repeat it. Results go to short toasts.
class RemoteHelp : public QObject, public IRemoteTool {
    Q_OBJECT
public:
    // The remote-control program of the running program's folder.
    RemoteHelp();
    // The program of another folder, read with other timings (tests).
    RemoteHelp(const QString& program_folder, RemoteToolTiming timing);
    ~RemoteHelp() override;

    bool Connect(const std::wstring& uid, const std::wstring& pwd) override;
    // Asks for the state of a pending request, or begins a new one; true.
    bool Start() override;
    void SetRemotePwd(const std::wstring& pwd) override;
    std::wstring GetRemotePwd() override;
    void SetRemoteUid(const std::wstring& uid) override;
    std::wstring GetRemoteUid() override;
    void SetLocalUid(const std::wstring& uid) override;
    std::wstring GetLocalUid() override;
    void SetLocalPwd(const std::wstring& pwd) override;
    std::wstring GetLocalPwd() override;

    // The id the backend gave the request that waits for support; empty
    // when none is pending.
    std::string GetPendingRequestId() const { return pending_request_id_; }
    TeamViewer& GetDriver() { return driver_; }

signals:
    void SigShowAccountWnd();
    void SigShowRequestChangeWnd();

public slots:
    void OnMonitorRemoteFinish();
    void OnGetRemoteHelpReq();
    void OnCancelRemoteHelpReq();
    void OnAcceptRemoteMonitorReq();
    void OnGetFinishMonitorRemoteReq();
    void OnRetryRemoteHelp();
    void ListenRmtHelpResponse(bool async_wait);
    void ListenRmtHelpResponse();
    void OnGetRequestRemoteHelpRet(RemoteHelpResponse reply);
    void OnGetCancelRemoteHelpRet(CancelRmtHelpResponse reply);
    void OnGetQueryRmtHelpStateRet(QueryRmtHelpStateResponse reply);
    void OnAccountWndClose(int code);
    void OnGetLocalAccount(QString uid, QString pwd);
    void ShowAccountWnd();
    void ShowRequestChangeWnd();

private:
    void ConnectSignals();
    bool WindowOpen() const;

    TeamViewer driver_;
    QPointer<PasswordWnd> password_wnd_;
    QPointer<RemoteNotifyWidget> notify_wnd_;
    bool started_ = false;
    std::string pending_request_id_;

    // Which answers are awaited: a reply nobody asked for (a late one of an
    // earlier lesson's controller) changes nothing.
    bool requesting_ = false;
    bool querying_ = false;
    bool withdrawing_ = false;
    // The id a withdraw was sent for; its success clears only that id.
    std::string withdrawing_id_;
};

// Made by the classroom for one lesson; the caller owns it.
IRemoteTool* CreateRemoteTool();

}  // namespace velqo
