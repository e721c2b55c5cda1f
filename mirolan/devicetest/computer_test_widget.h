#pragma once

#include "mirolan/devicetest/test_widget_frame.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velqo {

class RadiusProgressBar;
class ResourceMonitorThread;

// Page 6 of the device-test wizard: processor, memory and disk load, each as
// a percentage with a bar, and a verdict. Processor and memory come every
// second from the resource monitor; the disk figure is read once. Any valid
// sample makes the verdict good: the page applies no threshold.
class ComputerTestWidget : public TestWidgetFrame {
    Q_OBJECT
public:
    enum Page { kCheckingPage = 0, kResultPage = 1 };
    static constexpr int kMonitorIntervalSeconds = 1;

    explicit ComputerTestWidget(QWidget* parent = nullptr);
    // Ends the monitor and waits for it (at most its current sleep).
    ~ComputerTestWidget() override;

    QStackedWidget* GetPageStack() const { return page_stack_; }
    QLabel* GetVerdictLabel() const { return verdict_label_; }
    QPushButton* GetVerdictIcon() const { return verdict_icon_; }
    QLabel* GetProcessorLabel() const { return processor_label_; }
    QLabel* GetMemoryLabel() const { return memory_label_; }
    QLabel* GetDiskLabel() const { return disk_label_; }
    RadiusProgressBar* GetProcessorBar() const { return processor_bar_; }
    RadiusProgressBar* GetMemoryBar() const { return memory_bar_; }
    RadiusProgressBar* GetDiskBar() const { return disk_bar_; }
    ResourceMonitorThread* GetMonitor() const { return monitor_; }

signals:
    void SigReCheck();
    void SigRetryCheck();
    void SigFinishCheck();
    void SigComputerChecked(bool ok, int cpu_percent, int mem_percent, int disk_percent);

public slots:
    // Shows the checking page and starts the monitor unless it runs.
    void OnComputerChecking();
    // Shows the verdict; the percentages are not used.
    virtual void OnComputerChecked(bool ok, int cpu_percent = 1, int mem_percent = 1, int disk_percent = 1);
    void OnFinishCheck();
    void OnRetryCheck();
    // One sample each; values outside 0 to 100 are ignored.
    virtual void OnProcessorPercent(int percent);
    virtual void OnRamPercent(int percent);

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;

    void ClearPages();

    // The look of the pages: the teacher's, or the variant's.
    struct Look {
        QString checking_style;
        QString processor_style;
        QString memory_style;
        QString bar_colour;
        QString button_style;
    };
    void BuildCheckingPage(const Look& look);
    void BuildResultPage(const Look& look);
    static Look TeacherLook();
    // The verdict sentence and its icon; emits the verdict.
    void ShowVerdict(bool ok, const QString& icon_style, const QString& image, const QString& label_style,
                     const QString& colour);

private:
    // Shows one sample in label and bar and gives the good verdict.
    void ShowSample(int percent, const QString& caption, QLabel* label, RadiusProgressBar* bar);

    QLabel* verdict_label_ = nullptr;
    QLabel* processor_label_ = nullptr;
    QLabel* memory_label_ = nullptr;
    QLabel* disk_label_ = nullptr;
    RadiusProgressBar* processor_bar_ = nullptr;
    RadiusProgressBar* memory_bar_ = nullptr;
    RadiusProgressBar* disk_bar_ = nullptr;
    QPushButton* verdict_icon_ = nullptr;
    QStackedWidget* page_stack_;
    ResourceMonitorThread* monitor_;
};

// The computer page in the student colours.
class StudentComputerTestWidget : public ComputerTestWidget {
    Q_OBJECT
public:
    explicit StudentComputerTestWidget(QWidget* parent = nullptr);

public slots:
    void OnComputerChecked(bool ok, int cpu_percent = 1, int mem_percent = 1, int disk_percent = 1) override;

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;

private:
    static Look StudentLook();
};

}  // namespace velqo
