// The multi-member window's finish-class handshake: a member asks another
// one by a peer text, the other agrees or refuses, and on agreement the
// asker reports the end of the course and leaves.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "mirolan/backend/backend_server.h"
#include "platform/sigsdk/signal_instance.h"

#include <QPushButton>

namespace velqo {

namespace {

// Peer texts of the handshake and their message ids.
constexpr char kAskText[] = "00";
constexpr char kAskId[] = "00";
constexpr char kAgreeText[] = "ok";
constexpr char kAgreeId[] = "FINISH_CLASS_OK";
constexpr char kRefuseText[] = "no";
constexpr char kRefuseId[] = "no";

}  // namespace

void ClassroomToMultiWidget::ConnectFinishClass()
{
    connect(finish_button_, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnFinishCourse);
    connect(this, &ClassroomToMultiWidget::sigFinishClassMesssage, this,
            &ClassroomToMultiWidget::OnFinishClassMesssage);
    connect(BackendServer::GetInstance(), &BackendServer::SigReqFinishCourseRet, this,
            &ClassroomToMultiWidget::OnFinishCourseResponse);
}

bool ClassroomToMultiWidget::SendPeerText(const std::string& account, const std::string& text,
                                          const std::string& id)
{
    const auto member = members_.Entries().find(account);
    if (!signalling_api_ || member == members_.Entries().end())
        return false;
    // The send's result is not awaited: a lost text leaves the asker waiting.
    signalling_api_->MessageInstantSend(account.data(), account.size(), member->second, text.data(),
                                        text.size(), id.data(), id.size());
    return true;
}

void ClassroomToMultiWidget::OnFinishCourse()
{
    if (!members_.Empty()) {
        SendFinishRequest();
        return;
    }
    if (showQuestion(this, QStringLiteral("确定要下课么?"), QString(), QString(), 0) != QMessageBox::Yes)
        return;
    RequestFinishCourse();
    LeaveClassroom();
}

void ClassroomToMultiWidget::SendFinishRequest()
{
    const std::optional<MultiMemberMap::Entry> first = members_.First();
    if (!first || !SendPeerText(first->first, kAskText, kAskId))
        return;
    // Only this member's answer counts; a second click asks again.
    finish_asked_ = first->first;
    transientInformation(this, QStringLiteral("下课请求已发送"), QString(), 2);
}

void ClassroomToMultiWidget::PeerMessage(const std::string& account, const std::string& text)
{
    if (!members_.Contains(account))
        return;
    // The handshake's slot runs at once (same thread) and reads the sender
    // before anything else can arrive.
    peer_sender_ = account;
    emit sigFinishClassMesssage(QString::fromStdString(text));
    peer_sender_.clear();
}

void ClassroomToMultiWidget::OnFinishClassMesssage(QString msg)
{
    const std::string sender = peer_sender_;
    if (msg == QLatin1String(kAskText)) {
        AnswerFinishRequest(sender);
        return;
    }
    const bool agreed = msg == QLatin1String(kAgreeText);
    if (!agreed && msg != QLatin1String(kRefuseText))
        return;
    // An answer counts only from the member asked, while we wait for it.
    if (!finish_asked_ || sender.empty() || *finish_asked_ != sender)
        return;
    finish_asked_.reset();
    if (agreed) {
        showInformation(this, QStringLiteral("对方同意了您了的下课请求"), QStringLiteral("离开教室"), false,
                        0);
        RequestFinishCourse();
    } else {
        showInformation(this, QStringLiteral("对方拒绝了您的下课请求"), QString(), true, 0);
    }
}

void ClassroomToMultiWidget::AnswerFinishRequest(const std::string& asker)
{
    const bool agree = showQuestion(this, QStringLiteral("对方请求下课？是否同意?"), QStringLiteral("同意"),
                                    QStringLiteral("拒绝"), 0) == QMessageBox::Yes;
    // The answer goes to the member who asked; when it left while the
    // question was open nobody is told.
    if (agree)
        SendPeerText(asker, kAgreeText, kAgreeId);
    else
        SendPeerText(asker, kRefuseText, kRefuseId);
}

void ClassroomToMultiWidget::RequestFinishCourse()
{
    finish_requested_ = true;
    BackendServer::GetInstance()->ReqFinishCourse(classroom_info_.course_.courseUuid, true);
}

void ClassroomToMultiWidget::OnFinishCourseResponse(FinishCourseResponse response)
{
    // The backend answers every window of the process: only the one that
    // asked acts on it.
    if (!finish_requested_)
        return;
    finish_requested_ = false;
    if (response.hasError) {
        showInformation(this, QString::fromLocal8Bit(response.message.c_str()), QString(), true, 0);
        return;
    }
    if (!left_)
        NoitfyFinishClass();
    LeaveClassroom();
}

}  // namespace velqo
