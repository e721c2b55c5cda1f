/*
 * Builds a frameless message box of fixed size and turns a click on one of its standard buttons
 * into the dialog's result. The constructor makes the button box first, then the labels, the title
 * bar and the layout, since each later step places widgets made before it. An optional timer
 * counts remaining_seconds_ down and can end the box without a click. The student variant lets the
 * base constructor build everything, then restyles the same widgets through the getters.
 */
#include "libuiparts/message_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/gif_icon.h"
#include "libuiparts/windows_button_order.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace velqo {

namespace {

const char kTeacherButtonStyle[] =
    "QPushButton {  background: #5e85c8;  border-radius: 4px;  font-size: 12px;  color: #ffffff;  "
    "min-width: 80px;  min-height: 30px;}QPushButton:pressed {  background: #4b6aa0;}"
    "QPushButton:hover {  background: #7e9dd3;}";
const char kStudentButtonStyle[] =
    "QPushButton {  background: #e94f63;  border-radius: 4px;  font-size: 12px;  color: #ffffff;  "
    "min-width: 80px;  min-height: 30px;}QPushButton:pressed{  background: #bd3748;}"
    "QPushButton:hover{  background: #ed7282;}";
// Borderless and at least 33 pixels wide, so that the Ignore button looks like a gap.
const char kSpacerStyle[] = "border:none;min-width:33px;";
// %1 takes the seconds in red and %2 the tail in grey: with 5 seconds left the label starts with
// "5s".
const char kCountdownText[] =
    "<font color = #DC143C size = 3>%1</font><font color = #535353 size = 3>%2</font>";
const char kCountdownTail[] = "s 未应答，老师自动成为主讲。";

// The style sheets of the labels and buttons set their own font-size, which wins over the 18
// points here; the family is what stays in effect.
QFont BoxFont()
{
    return QFont(QStringLiteral("Microsoft YaHei"), 18);
}

// QDialogButtonBox::button() returns null for a button the box was not given, so callers can pass
// its result unchecked and a missing button is skipped.
void DressButton(QPushButton* button, const QFont& font, const QString& text, const char* style)
{
    if (!button)
        return;
    button->setFont(font);
    button->setText(text);
    button->setStyleSheet(QString::fromUtf8(style));
}

}  // namespace

MessageWidget::MessageWidget(QWidget* parent, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    : MoveWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // Must be set before BuildTitleBar(), which makes its picture paths from it.
    skins_dir_ = UiDirectoryManager()->GetSkinsDirPath();
    setWindowIcon(QIcon(skins_dir_ + QStringLiteral("/default/remotehelp/title.png")));
    setFixedSize(360, 200);
    const QFont font = BoxFont();

    // QMessageBox and QDialogButtonBox use the same values for their standard buttons, so a cast
    // through int converts one into the other.
    button_box_ = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(buttons)), this);
    // QWidget::setStyle() does not take ownership; as a child of the button box the style is
    // deleted along with it.
    auto* order = new WindowsButtonOrderStyle;
    order->setParent(button_box_);
    button_box_->setStyle(order);
    setDefaultButton(defaultButton);
    DressButton(button_box_->button(QDialogButtonBox::Yes), font, QStringLiteral("确认"),
                kTeacherButtonStyle);
    // A caller who asks for Ignore gets a blank spacer, whose clicks onButtonClicked() drops.
    if (QPushButton* spacer = button_box_->button(QDialogButtonBox::Ignore)) {
        spacer->setText(QString());
        spacer->setStyleSheet(QString::fromLatin1(kSpacerStyle));
    }
    DressButton(button_box_->button(QDialogButtonBox::No), font, QStringLiteral("取消"), kTeacherButtonStyle);

    // BuildTitleBar() needs the title label, and BuildLayout() needs the widgets of both earlier
    // steps.
    BuildLabels(font, title, text);
    BuildTitleBar();
    BuildLayout();
    connect(button_box_, &QDialogButtonBox::clicked, this, &MessageWidget::onButtonClicked);
    // Closing this way does not pass through onButtonClicked(), so clicked_button_ is not set.
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
}

// movie_ stays null until SetGifIcon() hands it to ShowGifIcon(). The icon label still exists
// here, as child widgets are deleted later by the base destructor.
MessageWidget::~MessageWidget()
{
    if (movie_) {
        movie_->stop();
        delete movie_;
    }
}

void MessageWidget::BuildLabels(const QFont& font, const QString& title, const QString& text)
{
    // Texts from outside are shown as they are, never as markup.
    title_label_ = new QLabel(this);
    title_label_->setFont(font);
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setText(title);
    title_label_->setStyleSheet(QStringLiteral("font-size:14px;color: #ffffff;"));

    icon_label_ = new QLabel(this);
    icon_label_->setFixedSize(20, 20);
    icon_label_->setScaledContents(true);
    // Default picture; setIcon() works on icon_label_, so the label has to exist by now.
    setIcon(QStringLiteral(":/Images/information"));

    text_label_ = new QLabel(this);
    text_label_->setFont(font);
    text_label_->setAlignment(Qt::AlignCenter);
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setText(text);
    text_label_->setStyleSheet(QStringLiteral("font-size:14px;color: #666666;line-height: 20px;"));
}

void MessageWidget::BuildTitleBar()
{
    close_button_ = new QPushButton(this);
    close_button_->setFixedSize(26, 25);
    // One arg() call with three strings fills the markers in a single pass, so a percent sign in
    // the skins path is not taken for another marker.
    close_button_->setStyleSheet(
        QStringLiteral("QPushButton{border:none;image:url(%1);}QPushButton:pressed{image:url(%2);}"
                       "QPushButton:hover{image:url(%3);}")
            .arg(skins_dir_ + QStringLiteral("/default/MainWindow/close_normal.png"),
                 skins_dir_ + QStringLiteral("/default/MainWindow/close_pressd.png"),
                 skins_dir_ + QStringLiteral("/default/MainWindow/close_hover.png")));

    title_frame_ = new QFrame(this);
    title_frame_->setFixedHeight(30);
    title_frame_->setStyleSheet(QStringLiteral("QFrame{background-image:url(%1);}")
                                    .arg(skins_dir_ + QStringLiteral("/default/remotehelp/title.png")));
    // The layout belongs to title_frame_, so adding the label and the close button moves them from
    // the box into the frame; they then hide and show with it.
    auto* row = new QHBoxLayout(title_frame_);
    row->addWidget(title_label_, 0, Qt::AlignLeft);
    row->addWidget(close_button_, 0, Qt::AlignRight);
    row->setSpacing(0);
    row->setContentsMargins(5, 0, 2, 0);
}

void MessageWidget::BuildLayout()
{
    message_grid_ = new QGridLayout;
    // The kind's icon sits in the free column beside the text.
    message_grid_->addWidget(icon_label_, 2, 0, 2, 1, Qt::AlignCenter);
    // The text covers rows 2 and 3 of columns 1 and 2; addWidget() puts the caller's widget into
    // the same cells.
    message_grid_->addWidget(text_label_, 2, 1, 2, 2, Qt::AlignCenter);
    message_frame_ = new QFrame(this);
    message_frame_->setObjectName(QStringLiteral("messagewidget"));
    message_frame_->setLayout(message_grid_);

    // Gets no layout here, so that addlayout() can install the caller's.
    extra_area_ = new QWidget(this);
    button_box_->setCenterButtons(true);

    outer_column_ = new QVBoxLayout;
    outer_column_->addWidget(title_frame_);
    outer_column_->addWidget(extra_area_);
    outer_column_->addWidget(message_frame_);
    outer_column_->addWidget(button_box_, 0, Qt::AlignHCenter);
    outer_column_->addSpacing(20);
    outer_column_->setContentsMargins(10, 0, 10, 0);
    setLayout(outer_column_);
    // A hidden widget takes no room in the column, so the box looks complete without the extra
    // area.
    extra_area_->hide();
}

void MessageWidget::SetButtonBoxText(const QString& yesText, const QString& noText)
{
    QPushButton* yes = button_box_->button(QDialogButtonBox::Yes);
    if (yes && !yesText.isEmpty())
        yes->setText(yesText);
    QPushButton* no = button_box_->button(QDialogButtonBox::No);
    if (no && !noText.isEmpty())
        no->setText(noText);
}

void MessageWidget::SetGifIcon(const QString& path)
{
    ShowGifIcon(icon_label_, movie_, path);
}

void MessageWidget::SetShowTime(unsigned int seconds)
{
    // Made and connected once; a later call restarts the same timer, so a tick is never handled
    // twice.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &MessageWidget::OnTimeOut);
    }
    if (timer_->isActive())
        timer_->stop();
    // The count is kept in an int: 3000000000 becomes 2147483647 instead of turning negative.
    remaining_seconds_ = seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
    if (countdown_text_)
        ShowCountdownText();
    // Nothing left to count: end at the first turn of the event loop.
    timer_->start(remaining_seconds_ > 0 ? second_length_ms_ : 0);
}

// Runs once per counted second. SetShowTime(3) shows 3 at once if the countdown text is on, then
// the ticks give 2, 1 and 0, and the third one ends the box. A start at 0 skips the decrement and
// ends on the first tick.
void MessageWidget::OnTimeOut()
{
    if (remaining_seconds_ > 0)
        --remaining_seconds_;
    if (countdown_text_)
        ShowCountdownText();
    if (remaining_seconds_ > 0)
        return;
    // The timer repeats, so it has to stop before the box ends or it would fire again.
    timer_->stop();
    // Gives the same result as a click on Yes, but clicked_button_ is not set.
    if (countdown_text_)
        done(QMessageBox::Yes);
    close();
}

void MessageWidget::ShowCountdownText()
{
    // The one text the box marks up itself.
    text_label_->setTextFormat(Qt::RichText);
    text_label_->setText(QString::fromUtf8(kCountdownText)
                             .arg(QString::number(remaining_seconds_), QString::fromUtf8(kCountdownTail)));
}

// Only sets the flag. Turned on during a count, the text appears at the next tick; turned off, the
// last countdown text stays in the label.
void MessageWidget::SetShowTimeText(bool on)
{
    countdown_text_ = on;
}

void MessageWidget::ShowCloseButton(bool visible)
{
    close_button_->setVisible(visible);
}

// Negative lengths count as 0. A running count restarts its current second at the new length,
// while a count already at 0 keeps its immediate timeout.
void MessageWidget::SetSecondLength(int milliseconds)
{
    second_length_ms_ = milliseconds < 0 ? 0 : milliseconds;
    if (timer_ && timer_->isActive() && remaining_seconds_ > 0)
        timer_->start(second_length_ms_);
}

// This and the getters below hand out widgets the box still owns; callers may restyle them but
// must not delete them.
QLabel* MessageWidget::GetTitleWidget()
{
    return title_label_;
}

QLabel* MessageWidget::GetIconWidget()
{
    return icon_label_;
}

QLabel* MessageWidget::GetTextWidget()
{
    return text_label_;
}

QFrame* MessageWidget::GetMainFrameWidget()
{
    return message_frame_;
}

QFrame* MessageWidget::GetTitleFrameWidget()
{
    return title_frame_;
}

// Returns the extra area, hidden until addlayout() shows it; the frame around icon and text comes
// from GetMainFrameWidget().
QWidget* MessageWidget::GetMainWidget()
{
    return extra_area_;
}

QDialogButtonBox* MessageWidget::GetButtonBox()
{
    return button_box_;
}

QPushButton* MessageWidget::GetCloseWidget()
{
    return close_button_;
}

// The text label is hidden, not removed, so GetTextWidget() stays valid. The grid makes the widget
// a child of the message frame, and the icon stays beside it.
void MessageWidget::addWidget(QWidget* widget)
{
    text_label_->hide();
    message_grid_->addWidget(widget, 2, 1, 2, 2, Qt::AlignCenter);
}

// Meant for one call per box: QWidget::setLayout() does not replace a layout that is already
// installed.
void MessageWidget::addlayout(QLayout* layout)
{
    extra_area_->show();
    message_frame_->hide();
    extra_area_->setLayout(layout);
}

// Null until a button other than the spacer is clicked.
QAbstractButton* MessageWidget::clickedButton() const
{
    return clicked_button_;
}

// A button that is not in the box gives NoButton.
QMessageBox::StandardButton MessageWidget::standardButton(QAbstractButton* button) const
{
    return QMessageBox::StandardButton(int(button_box_->standardButton(button)));
}

// A null button or one from outside the box leaves the current default as it was.
void MessageWidget::setDefaultButton(QPushButton* button)
{
    if (!button || !button_box_->buttons().contains(button))
        return;
    default_button_ = button;
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
}

// Asking for No in a box built with Yes alone finds a null button, which the overload above
// ignores.
void MessageWidget::setDefaultButton(QMessageBox::StandardButton which)
{
    setDefaultButton(button_box_->button(QDialogButtonBox::StandardButton(int(which))));
}

void MessageWidget::setIcon(const QString& path)
{
    const QPixmap picture(path);
    icon_label_->setPixmap(picture);
    // A missing picture takes no room beside the text.
    icon_label_->setVisible(!picture.isNull());
}

// Returns to plain text because a countdown leaves the label in rich text mode. While a countdown
// with its text on is running, the next tick overwrites this text.
void MessageWidget::setText(const QString& text)
{
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setText(text);
}

void MessageWidget::setTitle(const QString& title)
{
    setWindowTitle(title);
}

QString MessageWidget::SkinsDir() const
{
    return skins_dir_;
}

// The dialog's result is the button's enum value: a click on Yes gives 16384, the value of
// QMessageBox::Yes.
int MessageWidget::execReturnCode(QAbstractButton* button) const
{
    return standardButton(button);
}

void MessageWidget::onButtonClicked(QAbstractButton* button)
{
    // The blank spacer between the buttons does nothing.
    if (standardButton(button) == QMessageBox::Ignore)
        return;
    // Stored before done(), so that code reacting to the end of the dialog can already read
    // clickedButton().
    clicked_button_ = button;
    done(execReturnCode(button));
}

void MessageWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block destroys this painter before the base class paints, as a widget allows
        // one active painter at a time.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(shadowRect());
    }
    DropShadowWidget::paintEvent(event);
}

StudentMessageWidget::StudentMessageWidget(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
    : MessageWidget(parent, title, text, buttons, defaultButton)
{
    // Replaces the 360 x 200 fixed by the base constructor.
    setFixedSize(305, 200);
    const QString folder = SkinsDir() + QStringLiteral("/default/Common/v2/stu/");
    const QFont font = BoxFont();
    // Overrides the teacher style given by the base constructor; the spacer keeps its blank look.
    DressButton(GetButtonBox()->button(QDialogButtonBox::Yes), font, QStringLiteral("确认"),
                kStudentButtonStyle);
    DressButton(GetButtonBox()->button(QDialogButtonBox::No), font, QStringLiteral("取消"),
                kStudentButtonStyle);
    GetCloseWidget()->setStyleSheet(
        QStringLiteral("QPushButton{  border:none;  image:url(%1);}QPushButton:pressed{  "
                       "image:url(%2);}QPushButton:hover{  image:url(%3);}")
            .arg(folder + QStringLiteral("close_normal.png"), folder + QStringLiteral("close_pressd.png"),
                 folder + QStringLiteral("close_hover.png")));
    GetTitleFrameWidget()->setStyleSheet(QStringLiteral("QFrame {  background-image:url(%1);  border:none;}")
                                             .arg(folder + QStringLiteral("title.png")));
}

StudentMessageWidget::~StudentMessageWidget() = default;

}  // namespace velqo
