#pragma once

#include "mirolan/devicetest/test_widget_frame.h"

class QStackedWidget;

namespace velqo {

// Page 6 of the device-test wizard: processor, memory and disk load. This
// holds what the wizard relies on (its signals, the checking and result
// pages, the verdict); the views and the sampling come with the computer
// page itself.
class ComputerTestWidget : public TestWidgetFrame {
    Q_OBJECT
public:
    explicit ComputerTestWidget(QWidget* parent = nullptr);

    QStackedWidget* GetPageStack() const { return page_stack_; }

signals:
    void SigReCheck();
    void SigRetryCheck();
    void SigFinishCheck();
    void SigComputerChecked(bool ok, int cpu_percent, int mem_percent, int disk_percent);

public slots:
    // Shows the checking page.
    void OnComputerChecking();
    // Shows the verdict.
    virtual void OnComputerChecked(bool ok, int cpu_percent = 1, int mem_percent = 1, int disk_percent = 1);
    void OnFinishCheck();
    void OnRetryCheck();

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;

    void ClearPages();

private:
    QStackedWidget* page_stack_;
};

// The computer page in the student colours.
class StudentComputerTestWidget : public ComputerTestWidget {
    Q_OBJECT
public:
    explicit StudentComputerTestWidget(QWidget* parent = nullptr);

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;
};

}  // namespace velqo
