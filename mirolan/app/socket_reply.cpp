/*
 * Ends the session when the heartbeat reports a login elsewhere. OnSocketReply sets handled_
 * first, so Revoked() is already true while the channels are left and the notice is open; closing
 * the view and restarting wait until the notice returns.
 */
#include "mirolan/app/socket_reply.h"

#include "mirolan/app/mirolan_application_ex.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/session/user_manager.h"

#include "libuiparts/message_functions.h"

#include <QWidget>

#include <glog/logging.h>

namespace velqo {

const char SocketReply::kLoggedInElsewhereText[] = "账号在异地登录";

SocketReply::SocketReply(MirolanApplicationEx* application, ClassroomPresenter* presenter)
    : presenter_(presenter), restart_([application] {
          // The lambda keeps a plain pointer, so the application must outlive this object or
          // SetRestart must replace the function.
          if (application)
              application->Restart();
      })
{
}

void SocketReply::SetPresenter(ClassroomPresenter* presenter)
{
    presenter_ = presenter;
}

void SocketReply::SetRestart(std::function<void()> restart)
{
    restart_ = std::move(restart);
}

void SocketReply::OnSocketReply(uint retval)
{
    if (retval != kLoggedInElsewhere || handled_)
        return;
    handled_ = true;
    LOG(INFO) << "heartbeat: the account has logged in elsewhere; restarting";
    UserManager::GetInstance()->StopHeartBeat();
    QWidget* parent = nullptr;
    if (presenter_) {
        parent = presenter_->GetView();
        presenter_->LeaveClassroomChannels();
    }
    showInformation(parent, QString::fromUtf8(kLoggedInElsewhereText), QString(), true,
                    UserManager::GetInstance()->GetRole());
    // Tested again: the presenter may have been destroyed in the notice's event loop, which clears
    // the QPointer.
    if (presenter_)
        presenter_->CloseView();
    if (restart_)
        restart_();
}

}  // namespace velqo
