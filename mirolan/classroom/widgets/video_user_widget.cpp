/*
 * Builds a row of labels and icon buttons for one participant and keeps it in step with what the
 * setters are told. Two flows meet at the toggles: state pushed in through SetCameraOpenState or
 * SetMicphoneOpenState changes picture and checked mark without a request going out, while a
 * user's click records the choice and leaves as a signal. A toggle reacts only when both its own
 * enabled flag and the strip's are on. TAUserWidget reuses the row and appends one more button to
 * the button layout that the base constructor has built.
 */
#include "mirolan/classroom/widgets/video_user_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "mirolan/classroom/widgets/restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velqo {
namespace {

constexpr int kButtonWidth = 20;
constexpr int kButtonHeight = 17;

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";
const char kSettingFolder[] = "/default/DeviceTestForm/assistant/";
const char kLabelStyle[] = "QLabel {  color:#37b658;}QLabel:disabled {  color:#bbc0c9;}";
// Takes three pictures, not four: the disabled rule names none, so the pen-pad button shows no
// picture until OnInkboardState enables it.
const char kInkboardStyle[] =
    "QPushButton {  background-image:url(%1);  border:none;}QPushButton:hover {  background-image:url(%2);}"
    "QPushButton:pressed {  background-image:url(%3);}QPushButton:disabled {  background-image:url();}";
const char kCameraStyle[] =
    "QPushButton {background-color:none;border:none;background-image:url(%1);}"
    "QPushButton:hover {background-image:url(%2);}QPushButton:pressed {background-image:url(%3);}"
    "QPushButton:disabled {background-image:url(%4);}";
const char kToggleStyle[] =
    "QPushButton{background-color:none;border:none;background-image:url(%1);}"
    "QPushButton:hover{background-image:url(%2);}QPushButton:pressed{background-image:url(%3);}"
    "QPushButton:disabled{background-image:url(%4);}";
const char kStripStyle[] = "background-color:#ffffff;";

// The four pictures of a toggle: prefix + "_normal", "_hover", "_pressed",
// and the normal one again for the disabled look.
QString ToggleStyle(const char* style, const QString& folder, const QString& prefix)
{
    const QString normal = folder + prefix + QStringLiteral("_normal.png");
    // The multi-argument arg() fills all places in one pass, so a percent sign in the folder path
    // is not taken for a placeholder. The prefix "camera_enabled" gives camera_enabled_normal.png
    // for both %1 and %4.
    return QString::fromLatin1(style).arg(normal, folder + prefix + QStringLiteral("_hover.png"),
                                          folder + prefix + QStringLiteral("_pressed.png"), normal);
}

}  // namespace

// The last argument is ignored and the strip is built without a parent. The setters run after the
// delegated constructor because they write to labels that InitUI creates.
VideoUserWidget::VideoUserWidget(const QString& name, const QString& role, const int& onlineState,
                                 const uint& uid, QWidget*)
    : VideoUserWidget(nullptr)
{
    SetName(name);
    SetRole(role);
    SetOnlineState(onlineState);
    uid_ = uid;
}

// folder_ has to be set before InitUI runs, since every picture path of the base strip is built
// from it.
VideoUserWidget::VideoUserWidget(QWidget* parent)
    : NoDropShadowWidget(parent),
      folder_(UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder))
{
    InitUI();
}

QString VideoUserWidget::ImagePath(const QString& name) const
{
    return folder_ + name;
}

// Checkable, so Qt flips the checked mark before it emits clicked; the click handlers rely on
// that. The toggle starts disabled and waits for SetCameraEnable or SetMicphoneEnable.
QPushButton* VideoUserWidget::MakeToggle()
{
    auto* button = new QPushButton(this);
    button->setCheckable(true);
    button->setChecked(false);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setEnabled(false);
    return button;
}

void VideoUserWidget::InitUI()
{
    name_label_ = new QLabel(this);
    state_label_ = new QLabel(this);
    for (QLabel* label : {name_label_, state_label_}) {
        label->setFont(FontManager::GetFont(FontManager::kFont14));
        label->setStyleSheet(QLatin1String(kLabelStyle));
    }

    inkboard_button_ = new QPushButton(this);
    inkboard_button_->setEnabled(false);
    inkboard_button_->setFixedSize(kButtonWidth, kButtonHeight);
    inkboard_button_->setStyleSheet(QString::fromLatin1(kInkboardStyle)
                                        .arg(ImagePath(QStringLiteral("writepad_enabled_normal.png")),
                                             ImagePath(QStringLiteral("writepad_enabled_hover.png")),
                                             ImagePath(QStringLiteral("writepad_enabled_pressed.png"))));

    camera_button_ = MakeToggle();
    // Gives the new toggle its first picture and tool tip; it needs camera_button_ to be assigned
    // already.
    SetCameraOpenState(false);
    micphone_button_ = MakeToggle();
    SetMicphoneOpenState(false);

    // Kept as a member so that a derived strip can add buttons behind the toggles. It has no
    // parent until addLayout below hands it to the main layout.
    button_layout_ = new QHBoxLayout();
    button_layout_->addWidget(camera_button_);
    button_layout_->addWidget(micphone_button_);
    button_layout_->setSpacing(3);
    button_layout_->setContentsMargins(8, 0, 0, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(name_label_, 1);
    layout->addWidget(state_label_, 1);
    layout->addWidget(inkboard_button_, 0);
    layout->addLayout(button_layout_, 0);
    setStyleSheet(QLatin1String(kStripStyle));

    // Bound to clicked rather than toggled: setChecked emits no clicked, so a state set by code is
    // not sent back out as a request to open or close the device.
    connect(camera_button_, &QPushButton::clicked, this, &VideoUserWidget::OnCameraClicked);
    connect(micphone_button_, &QPushButton::clicked, this, &VideoUserWidget::OnMicphoneClicked);
}

void VideoUserWidget::ShowLabelText()
{
    name_label_->setText(role_.isEmpty() ? name_ : role_ + QStringLiteral(": ") + name_);
}

void VideoUserWidget::SetName(const QString& name)
{
    name_ = name;
    ShowLabelText();
}

void VideoUserWidget::SetRole(const QString& role)
{
    role_ = role;
    ShowLabelText();
}

void VideoUserWidget::SetOnlineState(int state)
{
    // Read before online_ is overwritten, because the reset below depends on the change from
    // online to offline and not on the new state alone.
    const bool was_online = online_;
    online_ = state == 1;
    if (state == 1) {
        state_label_->setText(QStringLiteral("(在线)"));
        // Enabling the strip does not wake children that were disabled on their own. After online,
        // offline, online the toggles are still grey until SetCameraEnable and SetMicphoneEnable
        // are called again.
        setEnabled(true);
        return;
    }
    state_label_->setText(QStringLiteral("(离线)"));
    // A member that goes has nothing on: its switches show off (what the
    // member itself chose is kept for its return). Said again of a member
    // still away, the state leaves what the call has said since.
    if (was_online) {
        SetCameraOpenState(false);
        SetMicphoneOpenState(false);
    }
    camera_button_->setEnabled(false);
    micphone_button_->setEnabled(false);
    setEnabled(false);
}

// While the strip itself is disabled, enabling the toggle has no visible effect until the strip is
// enabled again.
void VideoUserWidget::SetCameraEnable(bool enable)
{
    camera_button_->setEnabled(enable);
}

void VideoUserWidget::SetMicphoneEnable(bool enable)
{
    micphone_button_->setEnabled(enable);
}

void VideoUserWidget::OnInkboardState(int state)
{
    inkboard_button_->setEnabled(state == 1);
}

void VideoUserWidget::OnBeautyClicked(bool)
{
    beauty_closed_by_user_ = !beauty_closed_by_user_;
}

// The flag is what the click left: a click that opens a camera the
// presenter had shown closed is no closing by the user.
void VideoUserWidget::OnCameraClicked(bool)
{
    // The button already holds its new state here. Clicking an unchecked toggle makes isChecked()
    // true, so the flag becomes false and SigOpenCamera(true) goes out.
    camera_closed_by_user_ = !camera_button_->isChecked();
    emit SigOpenCamera(camera_button_->isChecked());
}

void VideoUserWidget::OnMicphoneClicked(bool)
{
    micphone_closed_by_user_ = !micphone_button_->isChecked();
    emit SigOpenMicphone(micphone_button_->isChecked());
}

void VideoUserWidget::SetBeautyOpenState(bool) {}

// The tool tip names what a click does; the picture shows the state.
void VideoUserWidget::SetCameraOpenState(bool opened)
{
    // Leaves camera_closed_by_user_ alone, so going offline can show the camera off without
    // recording it as the user's choice.
    camera_button_->setChecked(opened);
    camera_button_->setToolTip(opened ? QStringLiteral("关闭视频") : QStringLiteral("打开视频"));
    Restyle(camera_button_,
            ToggleStyle(kCameraStyle, folder_,
                        opened ? QStringLiteral("camera_enabled") : QStringLiteral("camera_disabled")));
}

void VideoUserWidget::SetMicphoneOpenState(bool opened)
{
    micphone_button_->setChecked(opened);
    micphone_button_->setToolTip(opened ? QStringLiteral("关闭麦克风") : QStringLiteral("打开麦克风"));
    Restyle(micphone_button_,
            ToggleStyle(kToggleStyle, folder_,
                        opened ? QStringLiteral("micphone_enabled") : QStringLiteral("micphone_disabled")));
}

// Answers from the last click, not from what the toggle shows now; the two differ after
// SetCameraOpenState.
bool VideoUserWidget::IsCameraClosedByUser()
{
    return camera_closed_by_user_;
}

bool VideoUserWidget::IsMicphoneClosedByUser()
{
    return micphone_closed_by_user_;
}

TAUserWidget::TAUserWidget(QWidget* parent) : VideoUserWidget(parent)
{
    setting_button_ = new QPushButton();
    setting_button_->setEnabled(false);
    setting_button_->setFixedSize(kButtonWidth, kButtonHeight);
    setting_button_->setToolTip(QStringLiteral("调试"));
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kSettingFolder);
    setting_button_->setStyleSheet(QString::fromLatin1(kToggleStyle)
                                       .arg(folder + QStringLiteral("setting_normal.png"),
                                            folder + QStringLiteral("setting_hover.png"),
                                            folder + QStringLiteral("setting_pressed.png"),
                                            folder + QStringLiteral("setting_disabled.png")));
    // The button was created without a parent; adding it to a layout already installed in the
    // strip makes the strip its parent and owner.
    GetButtonLayout()->addWidget(setting_button_);
    connect(setting_button_, &QPushButton::clicked, this, &TAUserWidget::OnOpenSetting);
}

void TAUserWidget::SetOnlineState(int state)
{
    VideoUserWidget::SetOnlineState(state);
    // Unlike the toggles, this button becomes usable as soon as the participant is online, with no
    // further call. A value given through SetSettingEnable lasts only until the next online state.
    setting_button_->setEnabled(state == 1);
}

void TAUserWidget::SetSettingEnable(bool enable)
{
    setting_button_->setEnabled(enable);
}

void TAUserWidget::OnOpenSetting(bool)
{
    // The uid is read at the moment of the click, so one assigned with SetUid after construction
    // is the one reported.
    emit SigOpenSetting(true, GetUid());
}

}  // namespace velqo
