#pragma once

#include "mirolan/devicetest/test_widget_frame.h"

class QStackedWidget;

namespace velqo {

// Page 5 of the device-test wizard: the network test over the engine's
// last-mile probe. This holds what the wizard relies on (starting the
// probe, its signals, the three inner pages); the views and the handling of
// the quality reports come with the network page itself.
class NetworkCheckWidget : public TestWidgetFrame {
    Q_OBJECT
public:
    explicit NetworkCheckWidget(QWidget* parent = nullptr);

    bool IsChecking() const { return checking_; }
    // Switches the engine's probe off.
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
    // none runs.
    void StartNetworkCheck();

protected:
    void InitCheckingPage() override;
    void InitResultPage() override;
    virtual void InitErrorPage();

    // Empties the three inner pages, for a variant that fills them again.
    void ClearPages();

private:
    QFrame* error_page_;
    QStackedWidget* page_stack_;
    bool checking_ = false;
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
};

}  // namespace velqo
