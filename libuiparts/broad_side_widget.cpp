#include "libuiparts/broad_side_widget.h"

#include <QCursor>
#include <QTimerEvent>
#include <QWindow>

namespace velqo {

BroadSideWidget::BroadSideWidget(QDialog* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

BroadSideWidget::~BroadSideWidget()
{
    StopCheck();
}

void BroadSideWidget::SetWidget(QWidget* widget)
{
    if (widget)
        widget_ = widget;
}

void BroadSideWidget::SetLeaveCheckInterval(int interval_ms)
{
    interval_ms_ = interval_ms;
    if (timer_id_ != 0) {
        StopCheck();
        StartCheck();
    }
}

// Only while the panel shows: a hidden one has nothing to report, and the
// lesson's panels stay hidden most of it (each check wakes the UI thread).
void BroadSideWidget::StartCheck()
{
    if (timer_id_ == 0)
        timer_id_ = startTimer(interval_ms_, Qt::CoarseTimer);
}

void BroadSideWidget::StopCheck()
{
    if (timer_id_ != 0)
        killTimer(timer_id_);
    timer_id_ = 0;
}

bool BroadSideWidget::PointerInside(QWidget* widget) const
{
    return widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

void BroadSideWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_id_) {
        QDialog::timerEvent(event);
        return;
    }
    if (!isVisible() || PointerInside(this))
        return;
    if (widget_ && PointerInside(widget_))
        return;
    emit SigLeave();
}

void BroadSideWidget::showEvent(QShowEvent* event)
{
    // A window manager keeps a transient window above its owner, a
    // full-screen one too; "stays on top" alone loses to a full-screen
    // window that has the focus.
    QWindow* own = windowHandle();
    QWindow* owner = widget_ ? widget_->window()->windowHandle() : nullptr;
    if (own && owner && owner != own)
        own->setTransientParent(owner);
    StartCheck();
    QDialog::showEvent(event);
}

void BroadSideWidget::hideEvent(QHideEvent* event)
{
    StopCheck();
    QDialog::hideEvent(event);
}

void BroadSideWidget::leaveEvent(QEvent* event)
{
    emit SigLeave();
    QDialog::leaveEvent(event);
}

}  // namespace velqo
