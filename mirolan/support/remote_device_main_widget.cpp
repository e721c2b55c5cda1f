/*
 * Forms the window around the remote device pages: a title bar with a close button above the page
 * area. Calls for the messenger, the participant and the received texts are passed straight to the
 * page area, which InitializeWindow creates, so it must run before them. A click on the close
 * button travels as the title bar's CloseWindow signal to OnCloseWindow.
 */
#include "mirolan/support/remote_device_main_widget.h"

#include "mirolan/support/remote_device_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

RemoteDeviceTitleWidget::RemoteDeviceTitleWidget(QWidget* parent) : Widget(parent) {}

bool RemoteDeviceTitleWidget::InitializeWindow()
{
    setFixedHeight(35);
    title_image_.load(GetSkinsDirPath() + QStringLiteral("/default/remotehelp/title.png"));
    close_button_ = new QPushButton(QStringLiteral("关闭"), this);
    layout_ = new QHBoxLayout(this);
    layout_->addStretch();
    layout_->addWidget(close_button_);
    // The click is connected to a signal, not a slot, so the title bar leaves it to its owner what
    // closing means.
    connect(close_button_, &QPushButton::clicked, this, &RemoteDeviceTitleWidget::CloseWindow);
    return true;
}

void RemoteDeviceTitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), title_image_);
}

RemoteDeviceMainWidget::RemoteDeviceMainWidget(QWidget* parent) : MoveWidget(parent) {}

bool RemoteDeviceMainWidget::InitializeWindow()
{
    // Changing window flags hides a widget that is already showing, so this belongs before the
    // first show.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(600, 520);
    title_ = new RemoteDeviceTitleWidget(this);
    title_->InitializeWindow();
    title_->setContentsMargins(0, 0, 0, 0);
    pages_ = new RemoteDeviceWidget(this);
    pages_->InitializeWindow();
    pages_->setContentsMargins(0, 0, 0, 0);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(title_);
    layout_->addWidget(pages_);
    connect(title_, &RemoteDeviceTitleWidget::CloseWindow, this, &RemoteDeviceMainWidget::OnCloseWindow);
    return true;
}

void RemoteDeviceMainWidget::OnCloseWindow()
{
    // The pages and what they hold survive, and texts that arrive while the window is hidden are
    // still passed on.
    hide();
}

void RemoteDeviceMainWidget::SetNotifyMsgManager(DeviceInfoMessenger* messenger)
{
    pages_->SetNotifyMsgManager(messenger);
}

void RemoteDeviceMainWidget::SetUserId(const QString& id)
{
    pages_->SetUserId(id);
}

void RemoteDeviceMainWidget::SetDeviceInfo(const QString& text)
{
    pages_->SetDeviceInfo(text);
}

void RemoteDeviceMainWidget::SetComputerInfo(const QString& text)
{
    pages_->SetComputerInfo(text);
}

QString RemoteDeviceMainWidget::GetUserId() const
{
    return pages_->GetUserId();
}

}  // namespace velqo
