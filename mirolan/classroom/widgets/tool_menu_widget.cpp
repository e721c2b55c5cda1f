/*
 * Builds a fixed-height strip with a check box and two push buttons, all styled from skin
 * pictures, and turns their clicks into the strip's own signals. The constructor resolves the
 * skins folder, hands over the companion and then runs InitUI(), which creates the controls that
 * the setters dereference. Width, background picture and layout margins form one set that has to
 * change together when the delay button is shown or hidden.
 */
#include "mirolan/classroom/widgets/tool_menu_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace velqo {
namespace {

const char kImageFolder[] = "/default/ClassRoom/";
// The rule matches by object name, so it applies only while the widget is called "toolmenu"; %1
// takes the full path of the picture.
const char kBackgroundStyle[] =
    "QDialog#toolmenu{background-color: white;border-image: url(%1);border:none;}";
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 40;

}  // namespace

// skins_dir_ has to be set before the body runs, because InitUI() builds its picture paths from it
// through ImagePath().
ToolMenuWidget::ToolMenuWidget(QWidget* companion, QDialog* parent)
    : BroadSideWidget(parent), skins_dir_(UiDirectoryManager()->GetSkinsDirPath())
{
    SetWidget(companion);
    InitUI();
}

ToolMenuWidget::~ToolMenuWidget() = default;

QString ToolMenuWidget::ImagePath(const QString& name) const
{
    return skins_dir_ + QLatin1String(kImageFolder) + name;
}

void ToolMenuWidget::SetBackground(const QString& picture)
{
    // setStyleSheet() replaces the widget's previous sheet, so the former background goes away
    // with it.
    setStyleSheet(FillStyleSheet(QString::fromLatin1(kBackgroundStyle), {ImagePath(picture)}));
}

void ToolMenuWidget::InitUI()
{
    authorize_ = new QCheckBox(this);
    authorize_->setToolTip(QStringLiteral("授权白板"));
    // The size goes in through the style sheet here, while the two push buttons get theirs from
    // setFixedSize().
    authorize_->setStyleSheet(FillStyleSheet(
        QSS_CHECKBOX_RED_HOVER,
        {kButtonWidth, kButtonHeight, ImagePath(QStringLiteral("unauthorized.png")),
         ImagePath(QStringLiteral("authorized.png")), ImagePath(QStringLiteral("unauthorized_enable.png"))}));

    delay_ = new QPushButton(this);
    delay_->setFixedSize(kButtonWidth, kButtonHeight);
    delay_->setToolTip(QStringLiteral("延长课时"));
    // Four pictures are passed for the four states; the first and third share delay1.png.
    delay_->setStyleSheet(
        FillStyleSheet(QSS_PUSHBUTTON_4STATE,
                       {ImagePath(QStringLiteral("delay1.png")), ImagePath(QStringLiteral("delay2.png")),
                        ImagePath(QStringLiteral("delay1.png")), ImagePath(QStringLiteral("delay3.png"))}));

    request_speak_ = new QPushButton(this);
    request_speak_->setFixedSize(kButtonWidth, kButtonHeight);
    request_speak_->setToolTip(QStringLiteral("申请主讲"));
    request_speak_->setStyleSheet(FillStyleSheet(
        QSS_PUSHBUTTON_4STATE,
        {ImagePath(QStringLiteral("request_speak1.png")), ImagePath(QStringLiteral("request_speak2.png")),
         ImagePath(QStringLiteral("request_speak1.png")), ImagePath(QStringLiteral("request_speak3.png"))}));

    layout_ = new QHBoxLayout(this);
    layout_->addWidget(authorize_);
    layout_->addWidget(delay_);
    layout_->addWidget(request_speak_);
    // Side margins of 20 leave 219 - 40 = 179 pixels for the three controls and the gaps between
    // them.
    layout_->setContentsMargins(20, 0, 20, 0);

    // Must equal the name in kBackgroundStyle, otherwise the background rule matches nothing.
    setObjectName(QStringLiteral("toolmenu"));
    setFixedSize(kWideWidth, kHeight);
    SetBackground(QStringLiteral("tool_menu.png"));

    // The lambda drops the checked argument of clicked, so a receiver that needs the new state
    // reads it from GetAuthorizeCheckBox(). A setChecked() from code does not emit clicked and so
    // raises no signal here.
    connect(authorize_, &QCheckBox::clicked, this, [this] { emit sigAuthorized(); });
    connect(delay_, &QPushButton::clicked, this, [this] { emit sigDelayCourse(); });
    connect(request_speak_, &QPushButton::clicked, this, [this] { emit sigRequestSpeak(); });
}

void ToolMenuWidget::SetAuthorizeEnabled(bool enabled)
{
    authorize_->setEnabled(enabled);
}

void ToolMenuWidget::SetDelayEnabled(bool enabled)
{
    delay_->setEnabled(enabled);
}

void ToolMenuWidget::SetRequestSpeakEnabled(bool enabled)
{
    request_speak_->setEnabled(enabled);
}

// The first branch repeats the values InitUI() starts with, so keep the two places in step. A
// hidden button takes no room in the layout, which is why the strip can shrink from 219 to 115
// pixels.
void ToolMenuWidget::SetDelayVisible(bool show)
{
    if (show) {
        setFixedSize(kWideWidth, kHeight);
        SetBackground(QStringLiteral("tool_menu.png"));
        layout_->setContentsMargins(20, 0, 20, 0);
    } else {
        setFixedSize(kNarrowWidth, kHeight);
        SetBackground(QStringLiteral("tool_menu1.png"));
        layout_->setContentsMargins(15, 0, 20, 0);
    }
    delay_->setVisible(show);
}

}  // namespace velqo
