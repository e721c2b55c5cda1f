/*
 * Provides two independent video areas. The paired one positions two overlapping views by hand,
 * without a layout: a click on either view flips a flag, and PlaceViews() assigns the large and
 * small rectangles. Its uids are stored in the views themselves, and calls that take a uid search
 * both. The single one puts a video frame above a bar with two check boxes, whose clicks run
 * through EnableVideo() and EnableAudio(). Its frame is visible only while the video is enabled
 * and its frames are not muted.
 */
#include "mirolan/classroom/widgets/video_play_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/label.h"
#include "mirolan/classroom/widgets/video_widget.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <glog/logging.h>

namespace velqo {
namespace {

// Top-left point of the small view that makes it end flush with the large one: (327 - 108, 185 -
// 61) = (219, 124).
const QPoint kSmallCorner(VideoPlayWidgetEx::kLargeWidth - VideoPlayWidgetEx::kSmallWidth,
                          VideoPlayWidgetEx::kLargeHeight - VideoPlayWidgetEx::kSmallHeight);
const QSize kLarge(VideoPlayWidgetEx::kLargeWidth, VideoPlayWidgetEx::kLargeHeight);
const QSize kSmall(VideoPlayWidgetEx::kSmallWidth, VideoPlayWidgetEx::kSmallHeight);

// %1 is the unchecked picture and %2 the checked one; a checked box means the device is on.
const char kCheckStyle[] =
    "QCheckBox{border:none;}QCheckBox::indicator:unchecked{image:url(%1);}"
    "QCheckBox::indicator:checked{image:url(%2);}";
const char kBackgroundStyle[] = "border:1px solid #E9E9E9; border-image: url(%1);";
const char kControlBarStyle[] = "border:1px solid #CCCCCC;background: #F2F4F5;";

// The skin folder, read once for every single video area.
const QString& PlayWidgetSkins()
{
    // A function-local static is filled on the first call, so a skins folder changed later in the
    // run is not seen here.
    static const QString folder = UiDirectoryManager()->GetSkinsDirPath();
    return folder;
}

}  // namespace

VideoPlayWidgetEx::VideoPlayWidgetEx(QWidget*) : Widget(nullptr)
{
    // Set before the widget becomes native, so that giving it a native window does not force its
    // ancestors to become native too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    InitUI();
}

VideoWidget* VideoPlayWidgetEx::MakeView(const QSize& size, const QString& color)
{
    auto* view = new VideoWidget(this);
    // The bounds are the two sizes a view can take, so PlaceViews() can give either rectangle to
    // either view without being clamped.
    view->setMaximumSize(kLarge);
    view->setMinimumSize(kSmall);
    view->resize(size);
    view->SetBackgroundColor(color);
    view->SetBackgroundImage(GetSkinsDirPath() +
                             QStringLiteral("/default/ClassRoom/classroom_v2/video_no_signal.png"));
    // Both views share this slot, so a click on the large view swaps them just as a click on the
    // small one does.
    connect(view, &VideoWidget::SigClicked, this, &VideoPlayWidgetEx::OnSwitchView);
    return view;
}

// Only sizes are set here; the corner position of the small view comes from PlaceViews() when the
// widget is shown.
void VideoPlayWidgetEx::InitUI()
{
    main_view_ = MakeView(kLarge, QStringLiteral("#d9d9d9"));
    sub_view_ = MakeView(kSmall, QStringLiteral("#bbbbc1"));
}

// Sets geometry and stacking only and leaves main_is_large_ alone. With main_large false, the main
// view gets the 108 x 61 rectangle at (219, 124) and the sub view fills 327 x 185.
void VideoPlayWidgetEx::PlaceViews(bool main_large)
{
    VideoWidget* large = main_large ? main_view_ : sub_view_;
    VideoWidget* small = main_large ? sub_view_ : main_view_;
    large->setGeometry(QRect(QPoint(0, 0), kLarge));
    small->setGeometry(QRect(kSmallCorner, kSmall));
    // The large rectangle covers the corner as well, so without raising it the small view could
    // end up hidden behind.
    small->raise();
}

void VideoPlayWidgetEx::OnSwitchView()
{
    main_is_large_ = !main_is_large_;
    PlaceViews(main_is_large_);
}

void VideoPlayWidgetEx::showEvent(QShowEvent* event)
{
    Widget::showEvent(event);
    // Back to the first arrangement; the flag keeps its value.
    PlaceViews(true);
}

// The id belongs to the main view and not to the large position: a swap changes geometry only, so
// a renderer bound to it keeps drawing into the same view.
WId VideoPlayWidgetEx::GetMainWindowId()
{
    return main_view_->GetWindowId();
}

WId VideoPlayWidgetEx::GetSubWindowId()
{
    return sub_view_->GetWindowId();
}

void VideoPlayWidgetEx::SetMainUid(uint uid)
{
    main_view_->SetUid(uid);
}

void VideoPlayWidgetEx::SetSubUid(uint uid)
{
    sub_view_->SetUid(uid);
}

void VideoPlayWidgetEx::SetMainBackgroundColor(const QString& color)
{
    main_view_->SetBackgroundColor(color);
}

void VideoPlayWidgetEx::SetSubBackgroundColor(const QString& color)
{
    sub_view_->SetBackgroundColor(color);
}

Label* VideoPlayWidgetEx::GetVideoLabel(uint uid)
{
    // Zero is turned away first so that it cannot match a view whose uid is 0.
    if (uid == 0)
        return nullptr;
    if (main_view_->GetUid() == uid)
        return main_view_->GetVideoLabel();
    if (sub_view_->GetUid() == uid)
        return sub_view_->GetVideoLabel();
    return nullptr;
}

void VideoPlayWidgetEx::SetVideoVisible(uint uid, bool visible)
{
    if (uid == 0)
        return;
    if (main_view_->GetUid() == uid) {
        main_view_->SetVideoVisible(visible);
        qDebug() << "set main video visible: uid=>" << uid << ", visible=>" << visible;
    }
    // A separate test rather than an else, so when both views carry the same uid both are changed.
    if (sub_view_->GetUid() == uid) {
        sub_view_->SetVideoVisible(visible);
        qDebug() << "set sub video visible: uid=>" << uid << ", visible=>" << visible;
    }
}

VideoPlayWidget::VideoPlayWidget(QSize videoSize, bool, QWidget*) : QFrame(nullptr)
{
    InitUI(videoSize);
}

// Builds the video frame, the bar and the check boxes, then sets their starting state. The boxes
// are first created on this widget and move under control_bar_ when its layout takes them.
void VideoPlayWidget::InitUI(const QSize& video_size)
{
    const QString& skins = PlayWidgetSkins();
    camera_check_box_ = new QCheckBox(this);
    camera_check_box_->setFixedSize(21, 21);
    camera_check_box_->setStyleSheet(QString::fromLatin1(kCheckStyle)
                                         .arg(skins + QStringLiteral("/default/ClassRoom/camera_disable.png"),
                                              skins + QStringLiteral("/default/ClassRoom/camera.png")));
    micphone_check_box_ = new QCheckBox(this);
    micphone_check_box_->setFixedSize(21, 21);
    micphone_check_box_->setStyleSheet(QString::fromLatin1(kCheckStyle)
                                           .arg(skins + QStringLiteral("/default/ClassRoom/mic_mute.png"),
                                                skins + QStringLiteral("/default/ClassRoom/mic.png")));

    auto* background = new QFrame(this);
    background->setStyleSheet(
        QString::fromLatin1(kBackgroundStyle).arg(skins + QStringLiteral("/default/video/bk_video.png")));
    background->setFixedSize(video_size);
    background->setContentsMargins(0, 0, 0, 0);
    // The video area lies inside the frame that carries the background picture, so hiding the area
    // uncovers that picture.
    video_area_ = new QFrame(background);
    video_area_->setFixedSize(video_size);
    auto* background_layout = new QVBoxLayout(background);
    background_layout->setContentsMargins(0, 0, 0, 0);
    background_layout->addWidget(video_area_);

    control_bar_ = new QFrame(this);
    control_bar_->setStyleSheet(QLatin1String(kControlBarStyle));
    auto* bar_layout = new QHBoxLayout(control_bar_);
    bar_layout->addWidget(camera_check_box_);
    bar_layout->addWidget(micphone_check_box_);
    bar_layout->addStretch();
    bar_layout->setContentsMargins(5, 5, 5, 5);
    bar_layout->setSpacing(10);
    control_bar_->setContentsMargins(0, 0, 0, 0);
    control_bar_->setFixedSize(video_size.width(), 30);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(background);
    layout->addWidget(control_bar_);
    // The outer size is fixed and does not follow video_size; a 240 x 180 video plus the 30-pixel
    // bar fills it exactly.
    setFixedSize(240, 210);

    // Checked matches the initial true of video_enabled_ and audio_enabled_. The slots are
    // connected to clicked, which setChecked() does not emit, so nothing is enabled or logged
    // here.
    camera_check_box_->setChecked(true);
    micphone_check_box_->setChecked(true);
    // The bar stays hidden until SetControlBarVisible(true).
    control_bar_->hide();
    connect(camera_check_box_, &QCheckBox::clicked, this, &VideoPlayWidget::EnableVideo);
    connect(micphone_check_box_, &QCheckBox::clicked, this, &VideoPlayWidget::EnableAudio);
}

WId VideoPlayWidget::GetWindowId()
{
    // winId() creates the native window if the area does not have one yet.
    return video_area_->winId();
}

WId VideoPlayWidget::GetWindowId(int)
{
    return GetWindowId();
}

void VideoPlayWidget::SetControlBarVisible(bool visible)
{
    control_bar_->setVisible(visible);
}

// Both conditions must hold. After EnableVideo(false), a MuteVideoFrame(false) gives false &&
// true, so the area stays hidden until the video is enabled again.
void VideoPlayWidget::ShowVideoArea()
{
    video_area_->setVisible(video_enabled_ && video_frame_shown_);
}

void VideoPlayWidget::EnableVideo(bool enable)
{
    LOG(INFO) << "[AUTH:m][user:EnableVideo] video enable:" << enable << ",uid:" << uid_;
    // The flag must be stored before ShowVideoArea(), which reads it.
    video_enabled_ = enable;
    ShowVideoArea();
    MuteVideo(!enable);
}

void VideoPlayWidget::EnableAudio(bool enable)
{
    LOG(INFO) << "[AUTH:m][user:EnableAudio] audio enable:" << enable << ",uid:" << uid_;
    audio_enabled_ = enable;
    MuteAudio(!enable);
}

// Logs and schedules a repaint; the enabled flag and the visibility of the area are handled by
// EnableVideo().
void VideoPlayWidget::MuteVideo(bool mute)
{
    LOG(INFO) << "[AUTH:m][user:MuteVideo] video mute:" << mute << ",uid:" << uid_;
    update();
}

void VideoPlayWidget::MuteAudio(bool mute)
{
    LOG(INFO) << "[AUTH:m][user:MuteAudio] audio mute:" << mute << ",uid:" << uid_;
}

// Keeps its own flag, so muting and unmuting frames does not overwrite the choice made through
// EnableVideo().
void VideoPlayWidget::MuteVideoFrame(bool mute)
{
    LOG(INFO) << "[AUTH:m][user:MuteVideoFrame] video mute:" << mute << ",uid:" << uid_;
    video_frame_shown_ = !mute;
    ShowVideoArea();
}

}  // namespace velqo
