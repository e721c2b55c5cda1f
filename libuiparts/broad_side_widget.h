#pragma once

#include <QDialog>
#include <QPointer>

namespace velqo {

// A frameless, always-on-top panel that pops out beside another widget and
// reports when the pointer has left both of them.
class BroadSideWidget : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeaveCheckIntervalMs = 500;

    explicit BroadSideWidget(QDialog* parent = nullptr);
    ~BroadSideWidget() override;

    // The widget the panel belongs to; null keeps the one set before. The
    // panel shows as a transient window of that widget's window.
    void SetWidget(QWidget* widget);
    // The periodic pointer check's interval (it runs while the panel shows).
    void SetLeaveCheckInterval(int interval_ms);

signals:
    void SigLeave();

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool PointerInside(QWidget* widget) const;
    void StartCheck();
    void StopCheck();

    // Not owned; a destroyed widget reads as none.
    QPointer<QWidget> widget_;
    int interval_ms_ = kLeaveCheckIntervalMs;
    int timer_id_ = 0;  // 0: no check running
};

}  // namespace velqo
