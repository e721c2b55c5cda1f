#pragma once

#include "mirolan/devicetest/test_widget_frame.h"

class QStackedWidget;

namespace velqo {

class DeviceTestEngineEvents;

// Page 5 of the device-test wizard: the network test over the engine's
// last-mile probe. It shows an animation while the engine reports, averages
// the first three quality reports of a test and shows the network as
// excellent (average below 3) or abnormal with two hints.
class NetworkCheckWidget : public TestWidgetFrame {
    Q_OBJECT
public:
    // Pages of the inner stack.
    enum Page { kCheckingPage = 0, kResultPage = 1, kErrorPage = 2 };
    // Reports 1 to 3 of a test are averaged; report 4 ends it.
    static constexpr int kAveragedReports = 3;
    // An average below this grade is an excellent network.
    static constexpr int kGoodAverageBelow = 3;

    explicit NetworkCheckWidget(QWidget* parent = nullptr);
    // Switches the engine's probe off, whether or not a test runs.
    ~NetworkCheckWidget() override;

    bool IsChecking() const { return report_counter_ > 0; }
    // Switches the engine's probe off and leaves the test's state alone.
    void StopNetworkCheck();

    QFrame* GetErrorPage() const { return error_page_; }
    QStackedWidget* GetPageStack() const { return page_stack_; }

signals:
    void SigReCheck();
    void SigNextCheck();
    void SigRetryCheck();

public slots:
    void OnNetworkCheckOk();
    void OnNetworkCheckError();
    // Announces itself through SigReCheck every time; starts the probe when
    // no test runs.
    void StartNetworkCheck();
    // One quality report of the probe, on the user-interface thread.
    void OnNetworkTestRet(int quality);

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;
    virtual void InitErrorPage();

    // Empties the three inner pages, for a variant that fills them again.
    void ClearPages();

    // The look of the pages: the teacher's, or the variant's.
    struct Look {
        QString checking_style;
        QString result_style;
        QString result_button_style;
        QString heading_style;
        QString hint_colour;
        QString error_button_style;
    };
    void BuildCheckingPage(const Look& look);
    void BuildResultPage(const Look& look);
    void BuildErrorPage(const Look& look);
    static Look TeacherLook();

private:
    QFrame* error_page_;
    QStackedWidget* page_stack_;
    DeviceTestEngineEvents* engine_events_;
    // 0 while no test runs; k >= 1 while one runs: the next report is the k-th.
    int report_counter_ = 0;
};

// The network page in the student colours.
class StudentNetworkTestWidget : public NetworkCheckWidget {
    Q_OBJECT
public:
    explicit StudentNetworkTestWidget(QWidget* parent = nullptr);

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;
    void InitErrorPage() override;

private:
    static Look StudentLook();
};

}  // namespace velqo
