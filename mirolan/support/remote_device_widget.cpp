/*
 * Puts a column of page buttons beside a stack of two pages, the machine facts and the device
 * settings. A button click becomes a page index, which travels through the toolbar's TurnPage
 * signal to OnTurnPage. Calls from the owner go to the page concerned, and the participant's id is
 * kept by the settings page alone. InitializeWindow creates the pages, so it must run before those
 * calls.
 */
#include "mirolan/support/remote_device_widget.h"

#include "mirolan/support/remote_device_adjust_widget.h"
#include "mirolan/support/remote_device_info_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalMapper>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqo {

RemoteDeviceToolbarWidget::RemoteDeviceToolbarWidget(QWidget* parent) : Widget(parent) {}

bool RemoteDeviceToolbarWidget::InitializeWindow()
{
    setFixedWidth(138);
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setAlignment(Qt::AlignTop);
    layout_->addSpacing(50);
    auto* mapper = new QSignalMapper(this);
    const QString pages[] = {QStringLiteral("设备信息"), QStringLiteral("设备调试")};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(pages[i], this);
        button->setFont(QFont(QStringLiteral("Microsoft Yahei"), 11));
        button->setFixedHeight(50);
        layout_->addWidget(button);
        connect(button, &QPushButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        // The mapper turns a click on button i into the number i. That number is used directly as
        // the stack index, so the button captions must keep the order in which the pages are
        // added.
        mapper->setMapping(button, i);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &RemoteDeviceToolbarWidget::TurnPage);
    return true;
}

void RemoteDeviceToolbarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

RemoteDeviceWidget::RemoteDeviceWidget(QWidget* parent) : Widget(parent) {}

bool RemoteDeviceWidget::InitializeWindow()
{
    toolbar_ = new RemoteDeviceToolbarWidget(this);
    toolbar_->InitializeWindow();
    info_page_ = new RemoteDeviceInfoWidget(this);
    info_page_->InitializeWindow();
    adjust_page_ = new RemoteDeviceAdjustWidget(this);
    adjust_page_->InitializeWindow();
    pages_ = new QStackedWidget(this);
    pages_->addWidget(info_page_);
    pages_->addWidget(adjust_page_);
    // Matches button 0, so the machine facts show first.
    pages_->setCurrentIndex(0);

    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(toolbar_);
    layout_->addWidget(pages_);
    connect(toolbar_, &RemoteDeviceToolbarWidget::TurnPage, this, &RemoteDeviceWidget::OnTurnPage);
    return true;
}

void RemoteDeviceWidget::OnTurnPage(int index)
{
    pages_->setCurrentIndex(index);
}

void RemoteDeviceWidget::SetNotifyMsgManager(DeviceInfoMessenger* messenger)
{
    // Only the settings page sends anything, so the info page gets no messenger.
    adjust_page_->SetNotifyMsgManager(messenger);
}

void RemoteDeviceWidget::SetUserId(const QString& id)
{
    adjust_page_->SetUserId(id);
}

void RemoteDeviceWidget::SetDeviceInfo(const QString& text)
{
    adjust_page_->SetDeviceInfo(text);
}

void RemoteDeviceWidget::SetComputerInfo(const QString& text)
{
    info_page_->SetComputerInfo(text);
}

QString RemoteDeviceWidget::GetUserId() const
{
    // Reads the id back from the page that checks incoming device texts against it, so there is no
    // second copy to keep in step.
    return adjust_page_->GetUserId();
}

}  // namespace velqo
