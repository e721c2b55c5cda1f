#include "mirolan/devicetest/network_check_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/devicetest/device_test_engine.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace velqo {

NetworkCheckWidget::NetworkCheckWidget(QWidget* parent)
    : TestWidgetFrame(parent), error_page_(new QFrame), page_stack_(new QStackedWidget)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    SetSkinDirPath(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/"));
    error_page_->setStyleSheet(InnerPageStyle());
    NetworkCheckWidget::InitCheckingPage();
    NetworkCheckWidget::InitResultPage();
    NetworkCheckWidget::InitErrorPage();
    page_stack_->addWidget(GetCheckingPage());
    page_stack_->addWidget(GetResultPage());
    page_stack_->addWidget(error_page_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page_stack_);
    setStyleSheet(QStringLiteral("background-color:white;"));
}

// The three views are the network page's own; they come with it.
void NetworkCheckWidget::InitCheckingPage() {}

void NetworkCheckWidget::InitResultPage() {}

void NetworkCheckWidget::InitErrorPage() {}

void NetworkCheckWidget::ClearPages()
{
    ClearPage(GetResultPage());
    ClearPage(GetCheckingPage());
    ClearPage(error_page_);
}

void NetworkCheckWidget::StartNetworkCheck()
{
    emit SigReCheck();
    if (checking_)
        return;
    checking_ = true;
    page_stack_->setCurrentIndex(0);
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->NetworkTest(true);
}

void NetworkCheckWidget::StopNetworkCheck()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->NetworkTest(false);
}

void NetworkCheckWidget::OnNetworkCheckOk()
{
    checking_ = false;
    page_stack_->setCurrentIndex(1);
    emit SigTestResult(true, QString());
}

void NetworkCheckWidget::OnNetworkCheckError()
{
    checking_ = false;
    page_stack_->setCurrentIndex(2);
    emit SigTestResult(false, QString());
}

StudentNetworkTestWidget::StudentNetworkTestWidget(QWidget* parent) : NetworkCheckWidget(parent)
{
    SetSkinDirPath(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/stu/"));
    ClearPages();
    StudentNetworkTestWidget::InitResultPage();
    StudentNetworkTestWidget::InitCheckingPage();
    StudentNetworkTestWidget::InitErrorPage();
}

void StudentNetworkTestWidget::InitCheckingPage() {}

void StudentNetworkTestWidget::InitResultPage() {}

void StudentNetworkTestWidget::InitErrorPage() {}

}  // namespace velqo
