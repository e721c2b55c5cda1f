/*
 * Shows a modal dialog about a lost connection and reports whether the user wants another try. Ask
 * creates it, records it in a shared guarded pointer, runs it and deletes it, while Dismiss uses
 * that pointer to end it from elsewhere. The retry button signals and accepts, and closing or
 * dismissing ends it without acceptance, which Ask turns into false. The role picks the title band
 * and the button colours; the rest of the layout is common to both looks.
 */
#include "mirolan/window/network_reconnect_widget.h"
#include "mirolan/window/dialog_parts.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

const int kStudentRole = 1;

// clang-format off
const char kStudentButtonStyle[] =
    "QPushButton#NetworkReconnectWidget_Button {background-color: rgb(254, 94, 60);color: rgb(255, 255, 255);"
    "border-style: outset;border-width: 0px;border-radius: 5px;border-color: beige;padding: 6px;}"
    "QPushButton#NetworkReconnectWidget_Button {background-color: rgb(255, 126, 100);}"
    "QPushButton#NetworkReconnectWidget_Button:hover {background-color: rgb(205, 75, 49);}"
    "QPushButton#NetworkReconnectWidget_Button:pressed {background-color: rgb(106, 133, 207);}"
    "QPushButton#NetworkReconnectWidget_Button:disabled {background-color: rgb(218, 218, 218);}";
// Two rules match the button in its normal state and the later one wins, so its background is
// rgb(111, 140, 223). Text colour, radius and padding still come from the first rule.
const char kTeacherButtonStyle[] =
    "QPushButton#NetworkReconnectWidget_Button {background-color: rgb(179, 179, 179);color: rgb(255, 255, 255);"
    "border-style: outset;border-width: 0px;border-radius: 5px;border-color: beige;padding: 6px;}"
    "QPushButton#NetworkReconnectWidget_Button {background-color: rgb(111, 140, 223);}"
    "QPushButton#NetworkReconnectWidget_Button:hover {background-color: rgb(146, 171, 237);}"
    "QPushButton#NetworkReconnectWidget_Button:pressed {background-color: rgb(106, 133, 207);}"
    "QPushButton#NetworkReconnectWidget_Button:disabled {background-color: rgb(179, 179, 179);}";
// clang-format on

}  // namespace

NetworkReconnectWidget::NetworkReconnectWidget(int role, QWidget* parent) : MoveWidget(parent), role_(role)
{
    setFixedSize(360, 192);
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowTitle(QStringLiteral("网络错误"));
    band_ =
        QPixmap(GetSkinsDirPath() + (role_ == kStudentRole ? QStringLiteral("/default/Common/stu/title.png")
                                                           : QStringLiteral("/default/about/title_bk.png")));
    // Appended to the sheet already set, so the base widget's rules are kept.
    setStyleSheet(styleSheet() + QStringLiteral("QWidget {border-radius: 5px;}"));
    auto* column = new QVBoxLayout();
    column->addLayout(BuildTitleRow());
    column->addSpacing(20);
    column->addLayout(BuildMessageRow());
    column->addSpacing(15);
    column->addWidget(BuildRetryButton(), 0, Qt::AlignHCenter);
    column->addStretch();
    setLayout(column);
    // BuildTitleRow has set close_ by now; this connect must stay after it.
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

NetworkReconnectWidget::~NetworkReconnectWidget() = default;

QLayout* NetworkReconnectWidget::BuildTitleRow()
{
    // The helper makes the label and the close button; both pointers are kept for the getters, and
    // close_ also for the constructor.
    const DialogTitleRow parts = MakeDialogTitleRow(QStringLiteral("网络错误"), this, 132, 2);
    title_ = parts.title;
    close_ = parts.close;
    return parts.row;
}

QLayout* NetworkReconnectWidget::BuildMessageRow()
{
    warning_ = new QLabel(this);
    warning_->setPixmap(
        QPixmap(GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/notify_warn.png")));
    auto* message = new QLabel(QStringLiteral("无法连接网络，请检查网络设置"), this);
    message->setFont(YaheiFont(10));
    message->setStyleSheet(QStringLiteral("color: #323741"));
    message->adjustSize();
    auto* row = new QHBoxLayout();
    row->addWidget(warning_);
    row->addWidget(message);
    row->addStretch();
    row->setSpacing(27);
    row->setContentsMargins(38, 15, 0, 0);
    return row;
}

QWidget* NetworkReconnectWidget::BuildRetryButton()
{
    auto* retry = new QPushButton(QStringLiteral("再试一次"), this);
    retry->setFont(YaheiFont(11));
    retry->setFixedSize(100, 30);
    // The style sheets select the button by this name, so a change here must be made in both of
    // them too.
    retry->setObjectName(QStringLiteral("NetworkReconnectWidget_Button"));
    retry->setStyleSheet(ButtonStyleSheet(role_));
    connect(retry, &QPushButton::clicked, this, &NetworkReconnectWidget::OnNetworkReconect);
    return retry;
}

QString NetworkReconnectWidget::ButtonStyleSheet(int role)
{
    return QString::fromUtf8(role == kStudentRole ? kStudentButtonStyle : kTeacherButtonStyle);
}

namespace {
// The QPointer turns null when the dialog is destroyed, by Ask or by its parent, so Dismiss never
// reaches a deleted dialog.
QPointer<NetworkReconnectWidget>& Shown()
{
    static QPointer<NetworkReconnectWidget> shown;
    return shown;
}
}  // namespace

bool NetworkReconnectWidget::Ask(QWidget* parent, int role)
{
    // On the heap: the lesson window, its parent, may go while it runs.
    const QPointer<NetworkReconnectWidget> dialog = new NetworkReconnectWidget(role, parent);
    // Recorded before the dialog runs: exec keeps handling events, and Dismiss can be called from
    // one of them.
    Shown() = dialog;
    const int result = ModalHook::Run(dialog, [&dialog] { return dialog ? dialog->exec() : 0; });
    // If the parent was destroyed meanwhile, it took the dialog along and the pointer is null. The
    // answer is then false whatever the result, and the delete below does nothing.
    const bool again = dialog && result == QDialog::Accepted;
    delete dialog.data();
    return again;
}

void NetworkReconnectWidget::Dismiss()
{
    // Does nothing when no dialog is recorded. Otherwise reject ends the exec inside Ask, which
    // does the deleting.
    if (Shown())
        Shown()->reject();
}

QString NetworkReconnectWidget::GetSkinsDirPath()
{
    return UiDirectoryManager()->GetSkinsDirPath();
}

void NetworkReconnectWidget::OnNetworkReconect()
{
    // Raised before accept, so directly connected receivers run while the dialog is still open.
    emit SigNetworkReconnect();
    accept();
}

void NetworkReconnectWidget::paintEvent(QPaintEvent* event)
{
    // The base paints first, and the white body and the band go over it. The band starts inside
    // the shadow margins and is stretched to the body's width and a height of 30 px.
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRect body = shadowRect();
    painter.drawRect(body);
    painter.drawPixmap(QRect(shadowWidth(), shadowHeight(), body.width(), 30), band_);
}

}  // namespace velqo
