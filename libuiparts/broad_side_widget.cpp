#include "libuiparts/broad_side_widget.h"

#include <QCursor>
#include <QTimerEvent>
#include <QWindow>

namespace velqo {

BroadSideWidget::BroadSideWidget(QDialog* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    timer_id_ = startTimer(kLeaveCheckIntervalMs, Qt::CoarseTimer);
}

BroadSideWidget::~BroadSideWidget()
{
    killTimer(timer_id_);
}

void BroadSideWidget::SetWidget(QWidget* widget)
{
    if (widget)
        widget_ = widget;
}

void BroadSideWidget::SetLeaveCheckInterval(int interval_ms)
{
    killTimer(timer_id_);
    timer_id_ = startTimer(interval_ms, Qt::CoarseTimer);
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
    QDialog::showEvent(event);
}

void BroadSideWidget::leaveEvent(QEvent* event)
{
    emit SigLeave();
    QDialog::leaveEvent(event);
}

}  // namespace velqo
