/*
 * Builds a title bar from a logo, a stretching left frame and a right frame of fixed width, then
 * turns clicks into signals and outside calls into changed pictures, texts and states. The picture
 * folder is set before the widgets are made, because their style sheets hold full image paths. A
 * device test result runs through OnDeviceTestResult, which restyles the badge, replaces the
 * notice and places both; the hover slots then show and close that same notice. The network
 * picture goes together with a flag that tells OnNetworkBack whether a loss is on display.
 */
#include "mirolan/classroom/widgets/classroom_title_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/push_button_base.h"
#include "mirolan/classroom/widgets/device_test_notify_widget.h"
#include "mirolan/classroom/widgets/restyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velqo {
namespace {

constexpr int kButtonSide = 40;
constexpr int kLogoWidth = 160;
constexpr int kExitWidth = 121;
constexpr int kExitHeight = 36;
constexpr int kBadgeSide = 14;
// Pixels from the left edge of the notice to the middle of the device test button.
constexpr int kNoticeLeft = 90;

// Starts and ends with a slash, because the folder, this part and the file name are joined by
// plain concatenation.
const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";
const char kLogoStyle[] = "QFrame {  background-image:url(%1);}";
const char kTitleStyle[] = "QLabel {  color:#ffffff;}";
const char kExitStyle[] =
    "QPushButton {  color:#ffffff;  background-color:#5e85c8;  border:none;  border-radius: 4px;}"
    "QPushButton:hover {  background-color:#7e9dd3;}QPushButton:pressed {  background-color:#4b6aa0;}";
const char kNetworkStyle[] = "QPushButton {  background-image:url(%1);  border:none;}";
const char kNetworkQualityStyle[] = "QPushButton{background-image:url(%1);border:none;}";
// The placeholder numbers decide, not their place in the text: the first argument of arg() fills
// %1, the unchecked picture, and the second fills %2, the checked one.
const char kLockStyle[] =
    "QCheckBox {background-color:#42485e;border-radius:4px;border:none;}"
    "QCheckBox:hover {background-color:#656c85;}QCheckBox:pressed {background-color:#282b37;}"
    "QCheckBox::indicator:checked {width:40px;height:40px;image:url(%2);}"
    "QCheckBox::indicator:unchecked {width:40px;height:40px;image:url(%1);}";
const char kRemoteStyle[] =
    "QPushButton {background-color:#42485e;background-image:url(%1);border-radius:4px;border:none; }"
    "QPushButton:hover {background-color:#656c85;}QPushButton:pressed {background-color:#282b37;}";
const char kDeviceTestStyle[] =
    "QPushButton {background-color:#42485e;background-image:url(%1);border-radius:4px;border:none;}"
    "QPushButton:hover {background-color:#656c85;}QPushButton:pressed {background-color:#282b37;}";
const char kBadgeStyle[] = "QPushButton {border:none;background-color:#ffffff;}";
const char kBadgeOkStyle[] = "QPushButton {  background-image:none;  border:none;  background-color:none;}";
const char kBadgeWarnStyle[] = "QPushButton {  background-image:url(%1);  border:none;}";
const char kWindowButtonStyle[] =
    "QPushButton {background-color:#42485e;background-image:url(%1);border-radius:4px;border:none;}"
    "QPushButton:hover {background-color:#656c85;}QPushButton:pressed {background-color:#282b37;}"
    "QPushButton:disabled {background-color:#42485e;background-image:url(%2);}";
const char kSeperatorStyle[] = "QPushButton {background-image:url(%1);border:none;}";
const char kSeperatorFrameStyle[] = "QFrame {background-color:none;}";
const char kMainFrameStyle[] = "QFrame#main_frame {background-color:#42485e;}";
const char kIconStyle[] = "QFrame{background-image:url(%1);}";

}  // namespace

ClassroomTitleWidget::ClassroomTitleWidget(QWidget* parent)
    : QWidget(parent), folder_(UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder))
{
    // Both halves come first: the main layout takes their frames and the connections below need
    // their buttons.
    InitLeft();
    InitRight();

    main_frame_ = new QFrame(this);
    main_frame_->setObjectName(QStringLiteral("main_frame"));
    main_frame_->setStyleSheet(QLatin1String(kMainFrameStyle));
    auto* main_layout = new QHBoxLayout(main_frame_);
    main_layout->setSpacing(0);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->addWidget(logo_frame_, 0, Qt::AlignLeft);
    // The only item with a stretch factor, so a wider window gives its extra width to the title
    // and exit button area.
    main_layout->addWidget(left_frame_, 1);
    main_layout->addWidget(right_frame_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main_frame_);
    setFixedHeight(kHeight);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    connect(close_button_, &QPushButton::clicked, this, [this](bool) { emit SigCloseWidget(); });
    connect(minimize_button_, &QPushButton::clicked, this, [this](bool) { emit SigMinimizeWidget(); });
    connect(exit_button_, &QPushButton::clicked, this, [this](bool) { emit SigExitClassroom(); });
    connect(remote_assist_button_, &QPushButton::clicked, this, [this](bool) { emit SigRemoteAssist(); });
    // Connected to clicked, which setChecked() does not emit. A state set through
    // SetLockScreenState therefore changes the box without sending SigLockScreen out again.
    connect(lock_screen_check_box_, &QCheckBox::clicked, this, &ClassroomTitleWidget::OnLockScreen);
    // The tool tip says what the padlock shows, however the state was set
    // (a click, a lock another member sent).
    connect(lock_screen_check_box_, &QCheckBox::toggled, this, [this](bool locked) {
        lock_screen_check_box_->setToolTip(locked ? QStringLiteral("霸屏已开启")
                                                  : QStringLiteral("霸屏已关闭"));
    });
    connect(device_test_button_, &QPushButton::clicked, this, &ClassroomTitleWidget::OnDeviceTest);
    connect(device_test_button_, &PushButtonBase::SigMouseIn, this,
            &ClassroomTitleWidget::OnDeviceTestMouseIn);
    connect(device_test_button_, &PushButtonBase::SigMouseOut, this,
            &ClassroomTitleWidget::OnDeviceTestMouseOut);
}

QString ClassroomTitleWidget::ImagePath(const QString& name) const
{
    return folder_ + name;
}

void ClassroomTitleWidget::InitLeft()
{
    logo_frame_ = new QFrame(this);
    logo_frame_->setEnabled(false);
    logo_frame_->setFixedSize(kLogoWidth, kHeight);
    logo_frame_->setStyleSheet(QString::fromLatin1(kLogoStyle).arg(ImagePath(QStringLiteral("logo.png"))));

    title_label_ = new QLabel(this);
    title_label_->setFont(FontManager::GetFont(FontManager::kFont16));
    title_label_->setStyleSheet(QLatin1String(kTitleStyle));

    exit_button_ = new QPushButton(this);
    exit_button_->setFixedSize(kExitWidth, kExitHeight);
    exit_button_->setFont(FontManager::GetFont(FontManager::kFont16));
    exit_button_->setStyleSheet(QLatin1String(kExitStyle));

    // Has no parent until setLayout below gives it to left_frame_, which also makes the title and
    // the exit button children of that frame.
    left_layout_ = new QHBoxLayout();
    left_layout_->addWidget(title_label_, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    left_layout_->addWidget(exit_button_, 0, Qt::AlignRight | Qt::AlignVCenter);
    left_layout_->setContentsMargins(0, 0, 5, 0);
    left_frame_ = new QFrame(this);
    left_frame_->setFixedHeight(kHeight);
    left_frame_->setLayout(left_layout_);
}

void ClassroomTitleWidget::InitRight()
{
    network_button_ = new QPushButton(this);
    // Serves as a picture only; a disabled button emits no clicks.
    network_button_->setEnabled(false);
    network_button_->setFixedSize(kButtonSide, kButtonSide);
    // The starting picture, which OnNetworkBack restores after a loss.
    network_button_->setStyleSheet(
        QString::fromLatin1(kNetworkStyle).arg(ImagePath(QStringLiteral("network_7.png"))));

    lock_screen_check_box_ = new QCheckBox(this);
    lock_screen_check_box_->setFixedSize(kButtonSide, kButtonSide);
    // Set by hand because toggled fires only on a change, so the starting unchecked state would
    // have no tip.
    lock_screen_check_box_->setToolTip(QStringLiteral("霸屏已关闭"));
    lock_screen_check_box_->setStyleSheet(QString::fromLatin1(kLockStyle)
                                              .arg(ImagePath(QStringLiteral("lock_desktop_enable.png")),
                                                   ImagePath(QStringLiteral("lock_desktop_disable.png"))));

    remote_assist_button_ = new QPushButton(this);
    remote_assist_button_->setFixedSize(kButtonSide, kButtonSide);
    remote_assist_button_->setToolTip(QStringLiteral("请求协助"));
    remote_assist_button_->setMouseTracking(true);
    remote_assist_button_->setStyleSheet(
        QString::fromLatin1(kRemoteStyle).arg(ImagePath(QStringLiteral("remote_assit.png"))));

    // Also creates device_test_button_, which the constructor connects later, and badge_, which
    // the result and hover slots use.
    QFrame* device_test_frame = MakeDeviceTestFrame();
    minimize_button_ = MakeWindowButton(QStringLiteral("最小化"), QStringLiteral("minimize.png"),
                                        QStringLiteral("minimize_disabled.png"));
    close_button_ = MakeWindowButton(QStringLiteral("关闭"), QStringLiteral("close.png"),
                                     QStringLiteral("close_disabled.png"));
    QFrame* seperator_frame = MakeSeperatorFrame();

    right_layout_ = new QHBoxLayout();
    // The leading stretch keeps the buttons at the right end when some of them are hidden.
    right_layout_->addStretch(1);
    right_layout_->addWidget(network_button_);
    right_layout_->addWidget(lock_screen_check_box_);
    right_layout_->addWidget(remote_assist_button_);
    right_layout_->addWidget(device_test_frame);
    right_layout_->addWidget(seperator_frame);
    right_layout_->addWidget(minimize_button_);
    right_layout_->addWidget(close_button_);
    right_layout_->setSpacing(10);
    // At the standard height the margins leave 70 - 15 - 15 = 40 pixels, exactly kButtonSide.
    // Changing one of these numbers means checking the others.
    right_layout_->setContentsMargins(5, 15, 20, 15);
    right_frame_ = new QFrame(this);
    right_frame_->setFixedSize(kRightWidth, kHeight);
    right_frame_->setLayout(right_layout_);
}

QFrame* ClassroomTitleWidget::MakeDeviceTestFrame()
{
    auto* frame = new QFrame(this);
    frame->setFixedSize(kButtonSide, kButtonSide);
    device_test_button_ = new PushButtonBase(frame);
    device_test_button_->setFixedSize(kButtonSide, kButtonSide);
    device_test_button_->setToolTip(QStringLiteral("设备测试"));
    device_test_button_->setStyleSheet(
        QString::fromLatin1(kDeviceTestStyle).arg(ImagePath(QStringLiteral("device_test.png"))));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(device_test_button_, 0, 0, kButtonSide, kButtonSide);

    // A child of the bar and not of the button's frame: placed 30 pixels into the button and 14
    // wide, it reaches to 44, past the frame's 40 pixels, where a child of the frame would be cut
    // off.
    badge_ = new QPushButton(this);
    badge_->setFixedSize(kBadgeSide, kBadgeSide);
    // The badge lies over a corner of the button; this lets hovering and clicks there reach the
    // button beneath.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->setStyleSheet(QLatin1String(kBadgeStyle));
    // Hidden until the first result, which also keeps the hover slots idle, as they test
    // isHidden().
    badge_->hide();
    return frame;
}

QFrame* ClassroomTitleWidget::MakeSeperatorFrame()
{
    auto* frame = new QFrame(this);
    frame->setFixedSize(10, kButtonSide);
    frame->setStyleSheet(QLatin1String(kSeperatorFrameStyle));
    seperator_button_ = new QPushButton(frame);
    seperator_button_->setFixedSize(1, 28);
    seperator_button_->setStyleSheet(
        QString::fromLatin1(kSeperatorStyle).arg(ImagePath(QStringLiteral("seperator.png"))));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(seperator_button_);
    return frame;
}

QPushButton* ClassroomTitleWidget::MakeWindowButton(const QString& tip, const QString& image,
                                                    const QString& disabled_image)
{
    auto* button = new QPushButton(this);
    button->setToolTip(tip);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setEnabled(true);
    // The second picture belongs to the disabled state, so EnableMinimizeAndClose switches
    // pictures through the style sheet alone. The two-argument arg() fills both places in one
    // pass, so a percent sign in the first path is not taken for a placeholder.
    button->setStyleSheet(
        QString::fromLatin1(kWindowButtonStyle).arg(ImagePath(image), ImagePath(disabled_image)));
    return button;
}

DeviceTestNotifyWidget* ClassroomTitleWidget::GetDeviceTestNotify() const
{
    // A QPointer turns null by itself when its object is destroyed, so this never returns a
    // dangling pointer.
    return device_test_notify_.data();
}

void ClassroomTitleWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The frames follow a height the role windows give the bar.
    left_frame_->setFixedHeight(height());
    // Later paints at an unchanged height set the same size again, which changes nothing, so the
    // resizing settles. The logo frame is not adjusted and keeps kHeight.
    right_frame_->setFixedSize(kRightWidth, height());
}

void ClassroomTitleWidget::SetTitle(QString title)
{
    title_label_->setText(title);
}

void ClassroomTitleWidget::SetLockScreenVisible(bool visible)
{
    lock_screen_check_box_->setVisible(visible);
}

void ClassroomTitleWidget::SetRemainTimeText(QString text)
{
    exit_button_->setText(text);
}

void ClassroomTitleWidget::EnableExitClassroom(bool enable)
{
    exit_button_->setEnabled(enable);
}

void ClassroomTitleWidget::EnableMinimizeAndClose(bool enable)
{
    minimize_button_->setEnabled(enable);
    close_button_->setEnabled(enable);
}

void ClassroomTitleWidget::EnableLockScreen(bool enable)
{
    lock_screen_check_box_->setEnabled(enable);
}

void ClassroomTitleWidget::SetLockScreenState(bool locked)
{
    lock_screen_check_box_->setChecked(locked);
}

void ClassroomTitleWidget::OnNetworkQuality(int quality)
{
    QString image;
    // Values such as 0 or 7 leave through the return below, before the flag is touched, so picture
    // and flag stay in agreement.
    if (quality >= 1 && quality <= 6)
        image = QStringLiteral("network_%1.png").arg(quality);
    else if (quality == -1)
        image = QStringLiteral("network_disconnet.png");
    else
        return;
    // Set anew by each accepted report: after -1 and then 3 it is false, and a later OnNetworkBack
    // leaves the picture for 3 in place.
    network_lost_shown_ = quality == -1;
    Restyle(network_button_, QString::fromLatin1(kNetworkQualityStyle).arg(ImagePath(image)));
}

void ClassroomTitleWidget::OnNetworkBack()
{
    if (!network_lost_shown_)
        return;
    network_lost_shown_ = false;
    Restyle(network_button_,
            QString::fromLatin1(kNetworkQualityStyle).arg(ImagePath(QStringLiteral("network_7.png"))));
}

void ClassroomTitleWidget::OnDeviceTestResult(bool micphone_ok, bool camera_ok, bool audio_play_ok)
{
    // With all three devices working the badge gets a style without a picture, yet it is still
    // shown below. It must not be hidden instead, because the hover slots would then no longer
    // open the notice.
    if (micphone_ok && camera_ok && audio_play_ok)
        badge_->setStyleSheet(QLatin1String(kBadgeOkStyle));
    else
        badge_->setStyleSheet(
            QString::fromLatin1(kBadgeWarnStyle).arg(ImagePath(QStringLiteral("device_test_warn.png"))));
    // The old notice has to go before the pointer is overwritten; as a child of the bar it would
    // otherwise live on beside the new one.
    DropDeviceTestNotify();
    device_test_notify_ = new DeviceTestNotifyWidget(this, micphone_ok, camera_ok, audio_play_ok);
    // Moved before show(), so the notice does not first appear in another place.
    MoveDeviceTestNotify();
    device_test_notify_->show();
    ShowDeviceTestBadge();
}

// Works out the position once per call; the notice does not follow the bar by itself, so call this
// again after the window or the button has moved. Without a notice it does nothing.
void ClassroomTitleWidget::MoveDeviceTestNotify()
{
    if (!device_test_notify_)
        return;
    // The notice is a window of its own, hanging from the button's foot.
    const QPoint foot = device_test_button_->mapToGlobal(
        QPoint(device_test_button_->width() / 2, device_test_button_->height()));
    // For a 40-pixel button the foot is (20, 40) in its own coordinates. If that maps to screen x
    // 500, the notice starts at 500 - 90 = 410, directly below the button.
    device_test_notify_->move(foot.x() - kNoticeLeft, foot.y());
}

void ClassroomTitleWidget::ShowDeviceTestBadge()
{
    // The badge is a child of the bar: placed in the bar's coordinates.
    badge_->raise();
    badge_->show();
    // A button at (200, 15) in the bar puts the badge at (230, 15). No layout manages the badge,
    // so this has to be called again when the button moves.
    badge_->move(device_test_button_->mapTo(this, QPoint(30, 0)));
}

void ClassroomTitleWidget::SetMinisizeAndCloseVisible(bool visible)
{
    minimize_button_->setVisible(visible);
    close_button_->setVisible(visible);
    // Hides only the line; its frame stays in the layout and keeps its 10 pixels.
    seperator_button_->setVisible(visible);
}

void ClassroomTitleWidget::SetIcon(QString background)
{
    // The path goes into the style as given, without ImagePath(), so the caller passes a complete
    // one. It replaces the logo set by InitLeft.
    logo_frame_->setStyleSheet(QString::fromLatin1(kIconStyle).arg(background));
}

void ClassroomTitleWidget::OnTest() {}

void ClassroomTitleWidget::OnLockScreen(bool)
{
    // The box has already changed when clicked arrives, so this is the new state the user chose.
    emit SigLockScreen(lock_screen_check_box_->isChecked());
}

void ClassroomTitleWidget::OnDeviceTestMouseIn()
{
    // The pointer is null before the first result and after CloseDeviceTestReusltNotify, so
    // hovering then opens nothing until another result comes.
    if (!badge_->isHidden() && device_test_notify_)
        device_test_notify_->show();
}

void ClassroomTitleWidget::OnDeviceTestMouseOut()
{
    // Unlike DropDeviceTestNotify this keeps the pointer, so a notice that still exists can be
    // shown again on the next mouse-in.
    if (!badge_->isHidden() && device_test_notify_)
        device_test_notify_->close();
}

void ClassroomTitleWidget::CloseDeviceTestReusltNotify()
{
    DropDeviceTestNotify();
}

// The one place where a notice is given up, both for a new result and for an outside request to
// close it. Calling it twice is harmless, since the second call finds a null pointer.
void ClassroomTitleWidget::DropDeviceTestNotify()
{
    if (!device_test_notify_)
        return;
    // Cuts the connections from the bar's signals to the notice, which lives on until the event
    // loop deletes it.
    disconnect(this, nullptr, device_test_notify_, nullptr);
    device_test_notify_->close();
    // A forgotten notice is freed, so repeated tests leave no hidden cards.
    device_test_notify_->deleteLater();
    // deleteLater only queues the deletion, so the QPointer would stay set until then and the
    // hover slots could show the discarded notice again.
    device_test_notify_ = nullptr;
}

void ClassroomTitleWidget::OnDeviceTest()
{
    // The argument is always true here: a click asks for the test to be shown, and this class
    // never sends false.
    emit SigDeviceTest(true);
}

}  // namespace velqo
