/*
 * Stacks a video surface on top of a name strip and passes most calls straight to one of the two.
 * The tile keeps no uid of its own: SetUid() writes it to both children, and reads come from the
 * strip. Clicks travel the other way, from the strip's signals to the OnOpen slots, which emit the
 * tile's signals with the uid added. A camera click also shows or hides the video surface on its
 * way.
 */
#include "mirolan/classroom/widgets/user_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/classroom/widgets/video_user_widget.h"
#include "mirolan/classroom/widgets/video_widget.h"
#include "mirolan/session/user_manager.h"

#include <QVBoxLayout>

#include <limits>

namespace velqo {
namespace {

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";

}  // namespace

UserWidget::UserWidget(const QString& name, const QString& role, const uint& uid, QWidget* parent)
    : QWidget(parent)
{
    // Both children are made without a parent; adding them to layouts installed on this tile makes
    // it their owner.
    video_user_widget_ = new VideoUserWidget(name, role, 2, uid);
    video_user_widget_->setFixedSize(kStripWidth, kStripHeight);
    auto* strip_layout = new QVBoxLayout();
    strip_layout->setSpacing(0);
    // Side margins of 10 fit the strip exactly: 327 - 10 - 10 = 307, which is kStripWidth.
    // Vertically it takes 10 + 17 + 13 = 40 pixels below the video.
    strip_layout->setContentsMargins(10, 10, 10, 13);
    strip_layout->addWidget(video_user_widget_);

    video_widget_ = new VideoWidget();
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder);
    // The tile whose uid matches the one held by UserManager gets the "no signal" picture, any
    // other the default one. The choice is made once, at construction.
    video_widget_->SetBackgroundImage(folder + (uid == UserManager::GetInstance()->GetAgoraUid()
                                                    ? QStringLiteral("video_no_signal.png")
                                                    : QStringLiteral("video_default.png")));
    video_widget_->setFixedSize(kVideoWidth, kVideoHeight);
    video_widget_->SetBackgroundColor(QStringLiteral("#d9d9d9"));
    video_widget_->SetUid(uid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(video_widget_, 1);
    layout->addLayout(strip_layout);

    connect(video_user_widget_, &VideoUserWidget::SigOpenCamera, this, &UserWidget::OnOpenCamera);
    connect(video_user_widget_, &VideoUserWidget::SigOpenMicphone, this, &UserWidget::OnOpenMicphone);
}

// Delegates with a null parent and the largest uint as the uid, so both children exist and the
// setters can be called straight away.
UserWidget::UserWidget() : UserWidget(QString(), QString(), std::numeric_limits<uint>::max(), nullptr) {}

void UserWidget::OnWindowState(Qt::WindowStates state)
{
    if (video_widget_)
        video_widget_->OnWindowState(state);
}

uint UserWidget::GetUid() const
{
    return video_user_widget_->GetUid();
}

// Both children must carry the same uid, since GetUid() and the click signals read only the
// strip's. The background picture chosen in the constructor stays as it was.
void UserWidget::SetUid(uint uid)
{
    video_user_widget_->SetUid(uid);
    video_widget_->SetUid(uid);
}

QString UserWidget::GetRole() const
{
    return video_user_widget_->GetRole();
}

WId UserWidget::GetVideoWindowId()
{
    return video_widget_->GetWindowId();
}

void UserWidget::SetName(const QString& name)
{
    video_user_widget_->SetName(name);
}

void UserWidget::SetRole(const QString& role)
{
    video_user_widget_->SetRole(role);
}

// Goes to the strip only; unlike OnOpenCamera(), this method does not itself touch the video
// surface.
void UserWidget::SetCameraEnable(bool enable)
{
    video_user_widget_->SetCameraEnable(enable);
}

void UserWidget::SetMicphoneEnable(bool enable)
{
    video_user_widget_->SetMicphoneEnable(enable);
}

bool UserWidget::IsCameraClosedByUser()
{
    return video_user_widget_->IsCameraClosedByUser();
}

bool UserWidget::IsMicphoneClosedByUser()
{
    return video_user_widget_->IsMicphoneClosedByUser();
}

void UserWidget::SetBackgroundColor(const QString& color)
{
    video_widget_->SetBackgroundColor(color);
}

void UserWidget::SetBackgroundImage(const QString& path)
{
    video_widget_->SetBackgroundImage(path);
}

void UserWidget::SetVideoVisible(bool visible)
{
    video_widget_->SetVideoVisible(visible);
}

void UserWidget::SetVideoState(int state)
{
    if (video_widget_)
        video_widget_->SetVideoState(state);
}

void UserWidget::ShowVideo()
{
    if (video_widget_)
        video_widget_->ShowVideo();
}

void UserWidget::HideVideo()
{
    if (video_widget_)
        video_widget_->HideVideo();
}

// The surface changes before the signal goes out, so a directly connected receiver finds it
// already in the new state. The slot is virtual: an override replaces both steps unless it calls
// this version.
void UserWidget::OnOpenCamera(bool bopen)
{
    video_widget_->SetVideoVisible(bopen);
    emit SigOpenCamera(video_user_widget_->GetUid(), bopen);
}

void UserWidget::OnOpenMicphone(bool bopen)
{
    // The uid is read at the moment of the click, so a changed uid is picked up without
    // reconnecting.
    emit SigOpenMicphone(video_user_widget_->GetUid(), bopen);
}

}  // namespace velqo
