/*
 * Pairs a draggable window with a separate shadow window that follows its position, showing,
 * hiding and closing. The shadow is handed in from outside and may be null, so it is checked
 * before use. A press arms the drag, moves shift both windows, and a release disarms it.
 */
#include "libuiparts/shadow_move_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>

namespace velqo {

namespace {

// The shadow window is larger by this much on each side.
const QPoint kShadowOffset(5, 5);

}  // namespace

ShadowMoveWidget::ShadowMoveWidget(QWidget* parent) : NoShadowMoveWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void ShadowMoveWidget::setDropShadowWindow(QWidget* shadow)
{
    shadow_window_ = shadow;
}

void ShadowMoveWidget::ActiveCurrentWindow()
{
    if (!shadow_window_)
        return;
    // The order matters: the shadow is activated first so that this window ends up active and on
    // top.
    shadow_window_->activateWindow();
    activateWindow();
    raise();
}

void ShadowMoveWidget::mousePressEvent(QMouseEvent* event)
{
    NoShadowMoveWidget::mousePressEvent(event);
    ActiveCurrentWindow();
    if (!isMaximized()) {
        drag_armed_ = true;
        drag_offset_ = event->globalPos() - pos();
    }
}

void ShadowMoveWidget::mouseMoveEvent(QMouseEvent* event)
{
    // This handler replaces the base class drag and needs a shadow window to move anything.
    if (!shadow_window_ || !drag_armed_ || event->buttons() == Qt::NoButton)
        return;
    const QPoint target = event->globalPos() - drag_offset_;
    if (target.manhattanLength() <= QApplication::startDragDistance())
        return;
    move(target);
    // Measures the offset again from the position actually reached.
    drag_offset_ = event->globalPos() - pos();
    // A window at (100, 80) puts its shadow at (95, 75).
    shadow_window_->move(pos() - kShadowOffset);
}

void ShadowMoveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    NoShadowMoveWidget::mouseReleaseEvent(event);
    drag_armed_ = false;
}

void ShadowMoveWidget::showEvent(QShowEvent* event)
{
    NoShadowMoveWidget::showEvent(event);
    if (!shadow_window_)
        return;
    shadow_window_->show();
    ActiveCurrentWindow();
}

void ShadowMoveWidget::hideEvent(QHideEvent* event)
{
    NoShadowMoveWidget::hideEvent(event);
    if (shadow_window_)
        shadow_window_->hide();
}

void ShadowMoveWidget::closeEvent(QCloseEvent* event)
{
    NoShadowMoveWidget::closeEvent(event);
    if (shadow_window_)
        shadow_window_->close();
}

}  // namespace velqo
