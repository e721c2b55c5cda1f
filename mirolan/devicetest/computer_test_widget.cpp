#include "mirolan/devicetest/computer_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace velqo {

ComputerTestWidget::ComputerTestWidget(QWidget* parent)
    : TestWidgetFrame(parent), page_stack_(new QStackedWidget)
{
    SetSkinDirPath(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/"));
    ComputerTestWidget::InitCheckingPage();
    ComputerTestWidget::InitResultPage();
    page_stack_->addWidget(GetCheckingPage());
    page_stack_->addWidget(GetResultPage());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page_stack_);
    setStyleSheet(QStringLiteral("background-color:white;"));
}

// The two views are the computer page's own; they come with it.
void ComputerTestWidget::InitCheckingPage() {}

void ComputerTestWidget::InitResultPage() {}

void ComputerTestWidget::ClearPages()
{
    ClearPage(GetResultPage());
    ClearPage(GetCheckingPage());
}

void ComputerTestWidget::OnComputerChecking()
{
    page_stack_->setCurrentIndex(0);
}

void ComputerTestWidget::OnComputerChecked(bool ok, int /*cpu_percent*/, int /*mem_percent*/,
                                           int /*disk_percent*/)
{
    page_stack_->setCurrentIndex(1);
    emit SigTestResult(ok, QString());
}

void ComputerTestWidget::OnFinishCheck()
{
    emit SigFinishCheck();
}

void ComputerTestWidget::OnRetryCheck()
{
    emit SigRetryCheck();
    OnComputerChecking();
}

StudentComputerTestWidget::StudentComputerTestWidget(QWidget* parent) : ComputerTestWidget(parent)
{
    ClearPages();
    StudentComputerTestWidget::InitResultPage();
    StudentComputerTestWidget::InitCheckingPage();
}

void StudentComputerTestWidget::InitCheckingPage() {}

void StudentComputerTestWidget::InitResultPage() {}

}  // namespace velqo
