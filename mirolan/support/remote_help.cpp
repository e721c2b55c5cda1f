/*
 * Carries a help request from the button press to the backend's answer. Start either asks for the
 * state of the pending request or starts the driver and queues the account form. OnAccountWndClose
 * sends what the form holds, and the reply stores the id that a later press asks about. Replies
 * arrive as signals of a shared server object, so each reply slot drops what its own flag does not
 * expect. Both windows run nested event loops in which this object can be deleted, so the code
 * after each loop checks a QPointer first.
 */
#include "mirolan/support/remote_help.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/shared_toast.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/support/password_wnd.h"
#include "mirolan/support/remote_notify_widget.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <thread>

namespace velqo {

namespace {

constexpr unsigned kToastSeconds = 1;
// The status at which the notice is shown and the id is kept. For a different status, or a failed
// query, the id is dropped and a new request begins.
constexpr int kWaitingForSupport = 1;
// Shorter read-out texts are not taken as an id or a password.
constexpr size_t kShortestAccountText = 2;

void Toast(const QString& text)
{
    transientInformation(nullptr, text, QString(), kToastSeconds);
}

// In the middle of the whole desktop.
void CenterOnDesktop(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window is left where it is.
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    window->move((desktop.width() - window->width()) / 2, (desktop.height() - window->height()) / 2);
}

}  // namespace

IRemoteTool* CreateRemoteTool()
{
    return new RemoteHelp;
}

RemoteHelp::RemoteHelp()
{
    ConnectSignals();
}

RemoteHelp::RemoteHelp(const QString& program_folder, RemoteToolTiming timing)
    : driver_(program_folder, timing)
{
    ConnectSignals();
}

RemoteHelp::~RemoteHelp()
{
    // A window still running ends; its run then finds the controller gone.
    if (password_wnd_)
        password_wnd_->done(QMessageBox::Cancel);
    if (notify_wnd_)
        notify_wnd_->done(QMessageBox::Close);
}

void RemoteHelp::ConnectSignals()
{
    // Queued, so Start returns to its caller before the modal window opens instead of blocking
    // until it closes.
    connect(this, &RemoteHelp::SigShowAccountWnd, this, &RemoteHelp::ShowAccountWnd, Qt::QueuedConnection);
    connect(this, &RemoteHelp::SigShowRequestChangeWnd, this, &RemoteHelp::ShowRequestChangeWnd,
            Qt::QueuedConnection);
    connect(&driver_, &TeamViewer::SigGetLocalAccount, this, &RemoteHelp::OnGetLocalAccount);
    BackendServer* backend = BackendServer::GetInstance();
    connect(backend, &BackendServer::SigReqRemoteHelpRet, this, &RemoteHelp::OnGetRequestRemoteHelpRet,
            Qt::QueuedConnection);
    connect(backend, &BackendServer::SigReqCancelRmtHelpRet, this, &RemoteHelp::OnGetCancelRemoteHelpRet,
            Qt::QueuedConnection);
    // Not queued, unlike the two above: a reply emitted on this thread runs the slot at once.
    connect(backend, &BackendServer::SigReqQueryRmtHelpStateRet, this,
            &RemoteHelp::OnGetQueryRmtHelpStateRet);
}

bool RemoteHelp::Connect(const std::wstring& uid, const std::wstring& pwd)
{
    driver_.Connect(uid, pwd);
    return true;
}

bool RemoteHelp::Start()
{
    // A press while a window is open or a state query is on its way would
    // only stack a second window on the first.
    if (WindowOpen() || querying_)
        return true;
    // With an id kept, the reply decides what follows. OnGetQueryRmtHelpStateRet clears the id
    // before it calls Start again, so that second call passes this branch.
    if (!pending_request_id_.empty()) {
        // Set before the request goes out, because a reply delivered during the call would
        // otherwise be dropped.
        querying_ = true;
        BackendServer::GetInstance()->ReqQueryRmtHelpState(pending_request_id_, true);
        return true;
    }
    // Until this is set, OnGetLocalAccount ignores the driver's readings.
    started_ = true;
    driver_.Start();
    emit SigShowAccountWnd();
    return true;
}

void RemoteHelp::SetRemotePwd(const std::wstring& pwd)
{
    driver_.SetRemotePwd(pwd);
}

std::wstring RemoteHelp::GetRemotePwd()
{
    return driver_.GetRemotePwd();
}

void RemoteHelp::SetRemoteUid(const std::wstring& uid)
{
    driver_.SetRemoteUid(uid);
}

std::wstring RemoteHelp::GetRemoteUid()
{
    return driver_.GetRemoteUid();
}

void RemoteHelp::SetLocalUid(const std::wstring& uid)
{
    driver_.SetLocalUid(uid);
}

std::wstring RemoteHelp::GetLocalUid()
{
    return driver_.GetLocalUid();
}

void RemoteHelp::SetLocalPwd(const std::wstring& pwd)
{
    driver_.SetLocalPwd(pwd);
}

std::wstring RemoteHelp::GetLocalPwd()
{
    return driver_.GetLocalPwd();
}

void RemoteHelp::OnMonitorRemoteFinish() {}

void RemoteHelp::OnGetRemoteHelpReq() {}

void RemoteHelp::OnCancelRemoteHelpReq()
{
    driver_.Stop();
    // The id stays until the backend confirms: a withdraw that fails keeps
    // the request tracked, and the next press asks for its state.
    withdrawing_ = true;
    withdrawing_id_ = pending_request_id_;
    BackendServer::GetInstance()->ReqCancelRmtHelp(pending_request_id_, true);
}

void RemoteHelp::OnAcceptRemoteMonitorReq() {}

void RemoteHelp::OnGetFinishMonitorRemoteReq() {}

void RemoteHelp::OnRetryRemoteHelp()
{
    // With the id still set, Start would only query the old request instead of opening the form.
    pending_request_id_.clear();
    Start();
}

void RemoteHelp::ListenRmtHelpResponse(bool async_wait)
{
    Q_UNUSED(async_wait);
    // Nothing to listen for: the worker has no work. It is joined either
    // way, so no thread of it outlives the call.
    std::thread([] {}).join();
}

void RemoteHelp::ListenRmtHelpResponse()
{
    ListenRmtHelpResponse(false);
}

void RemoteHelp::OnGetRequestRemoteHelpRet(RemoteHelpResponse reply)
{
    if (!requesting_)
        return;
    requesting_ = false;
    // A failed request leaves the stored id untouched, so with none pending the next press opens
    // the form again.
    if (reply.hasError) {
        Toast(QStringLiteral("请求失败，请检查您的网络"));
        return;
    }
    pending_request_id_ = reply.data;
    Toast(QStringLiteral("请求已发送，技术小哥正在火速赶来"));
    driver_.ShowToolWindow(false);
}

void RemoteHelp::OnGetCancelRemoteHelpRet(CancelRmtHelpResponse reply)
{
    if (!withdrawing_)
        return;
    withdrawing_ = false;
    if (reply.hasError) {
        Toast(QStringLiteral("撤回失败，请检查您的网络或重试"));
        return;
    }
    // The id can change while the withdraw is on its way: if it was sent for "A" and a newer
    // request has stored "B" since, "B" stays pending.
    if (pending_request_id_ == withdrawing_id_)
        pending_request_id_.clear();
    Toast(QStringLiteral("请求已撤回"));
}

void RemoteHelp::OnGetQueryRmtHelpStateRet(QueryRmtHelpStateResponse reply)
{
    if (!querying_)
        return;
    // Must be cleared before the Start below, which returns at once while a query is marked as
    // running.
    querying_ = false;
    if (!reply.hasError && reply.data.assistanceStatus == kWaitingForSupport) {
        emit SigShowRequestChangeWnd();
        return;
    }
    pending_request_id_.clear();
    Start();
}

// Code 1 means the form was submitted; with any other code the driver is stopped and nothing is
// sent.
void RemoteHelp::OnAccountWndClose(int code)
{
    if (code == 1) {
        driver_.ShowToolWindow(false);
        if (started_ && password_wnd_) {
            requesting_ = true;
            BackendServer::GetInstance()->ReqRemoteHelp(
                password_wnd_->GetCommittedUid().toUtf8().toStdString(),
                password_wnd_->GetCommittedPwd().toUtf8().toStdString(), password_wnd_->BuildIssue(), true);
        }
    } else {
        driver_.Stop();
    }
    // Comes last because the request above reads its texts from the form. The deletion also
    // empties the QPointer, so WindowOpen lets the next form open.
    delete password_wnd_.data();
}

void RemoteHelp::OnGetLocalAccount(QString uid, QString pwd)
{
    Q_UNUSED(uid);
    Q_UNUSED(pwd);
    if (!started_)
        return;
    // The signal's own arguments are ignored and both texts are read from the driver. A uid "123"
    // with an empty password fails the length test, so the tool window is shown and the form gets
    // nothing.
    const std::wstring local_uid = driver_.GetLocalUid();
    const std::wstring local_pwd = driver_.GetLocalPwd();
    if (local_uid.size() >= kShortestAccountText && local_pwd.size() >= kShortestAccountText) {
        if (password_wnd_)
            password_wnd_->OnGetAccount(local_uid, local_pwd);
    } else {
        driver_.ShowToolWindow(true);
    }
}

void RemoteHelp::ShowAccountWnd()
{
    // Two quick presses can queue this slot twice; the second run, delivered inside the first
    // form's event loop, ends here.
    if (WindowOpen())
        return;
    auto* form = new PasswordWnd;
    password_wnd_ = form;
    form->Reset();
    CenterOnDesktop(form);
    // Taken before the nested loop starts; after it, no member may be touched until this pointer
    // has been checked.
    const QPointer<RemoteHelp> self(this);
    const int code = ModalHook::Run(form, [form] { return form->exec(); });
    if (!self) {
        delete form;  // the lesson ended while the form was open
        return;
    }
    OnAccountWndClose(code == QMessageBox::Ok ? 1 : 0);
}

void RemoteHelp::ShowRequestChangeWnd()
{
    if (WindowOpen())
        return;
    auto* notice = new RemoteNotifyWidget;
    notify_wnd_ = notice;
    notice->adjustSize();
    CenterOnDesktop(notice);
    const QPointer<RemoteHelp> self(this);
    const int code = ModalHook::Run(notice, [notice] { return notice->exec(); });
    // Deleted before the check because it must go on both paths. It also empties notify_wnd_;
    // otherwise the Start below would see an open window and do nothing.
    delete notice;
    if (!self)
        return;
    if (code == QMessageBox::Retry) {
        pending_request_id_.clear();
        Start();
    } else if (code == QMessageBox::Abort) {
        OnCancelRemoteHelpReq();
    }
}

bool RemoteHelp::WindowOpen() const
{
    // Both pointers become null by themselves when their window is deleted, so no separate flag
    // has to be kept in step.
    return password_wnd_ || notify_wnd_;
}

}  // namespace velqo
