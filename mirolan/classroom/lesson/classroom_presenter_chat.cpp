// The presenter's chat and lock screen.
#include "libbedrock/time_stamps.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "platform/kbdguard/keyboard_filter_hook.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velqo {

namespace {

// A uid the model does not know gives an empty name, so its line is still shown, only without one.
QString MemberName(const ClassroomModel& model, uint uid)
{
    ClassroomUser user;
    return model.FindUser(uid, user) ? QString::fromStdString(user.name) : QString();
}

}  // namespace

void ClassroomPresenter::SendChatMessage(QString msg)
{
    // The counter goes up for each own line, delivered or not; the number sent here identifies the
    // line when its answer is marked in the view.
    notifier_->SendChatLine(msg, own_chat_lines_++);
    const uint own = OwnUid();
    // The sender's own line is wrapped as JSON before it is shown; a received one reaches the view
    // as it came.
    const QJsonObject line{{QStringLiteral("role"), model_->GetRole()},
                           {QStringLiteral("msg"), msg},
                           {QStringLiteral("time"), static_cast<qint64>(GetCurrentTimeStamp())}};
    view_->AddNewChatMessage(QString::number(own), MemberName(*model_, own),
                             QString::fromUtf8(QJsonDocument(line).toJson()));
}

void ClassroomPresenter::OnChatLineAnswered(int line, bool delivered)
{
    // The view's flag means failure, hence the negation: delivered = false marks the line with
    // true.
    view_->MarkOwnChatLine(line, !delivered);
}

void ClassroomPresenter::OnNewChatMessage(QString sender_uid, QString msg)
{
    view_->AddNewChatMessage(sender_uid, MemberName(*model_, sender_uid.toUInt()), msg);
}

void ClassroomPresenter::LockScreen(bool lock)
{
    if (notifier_)
        notifier_->SendLockScreen(lock);
}

void ClassroomPresenter::OnGetLockScreenMsg(uint, bool) {}

// True only when the hook was changed successfully. False also covers a state that already holds,
// such as lock = true with the hook installed, so it does not by itself mean failure.
bool ClassroomPresenter::LockKeyboard(bool lock)
{
    const bool installed = IsInstalledKeyboardFilterHook();
    if (lock && !installed)
        return InstallKeyboardFilterHook();
    if (!lock && installed)
        return UninstallKeyboardFilterHook();
    return false;
}

}  // namespace velqo
