/*
 * Passes mouse events to the resizer, which runs the gesture, and corrects the window's position
 * after a release.
 */
#include "libuiparts/resize_shadow_widget.h"

#include "libuiparts/window_rules.h"

#include <QMouseEvent>

namespace velqo {

ResizeShadowWidget::ResizeShadowWidget(QWidget* parent) : DropShadowWidget(parent), resizer_(this)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // Delivers moves without a pressed button too, so the resizer also sees hovering.
    setAttribute(Qt::WA_MouseTracking);
}

void ResizeShadowWidget::mouseRelease()
{
    resizer_.EndGesture();
}

void ResizeShadowWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    resizer_.Press(event);
}

void ResizeShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (isMaximized())
        return;
    resizer_.Move(event);
    QWidget::mouseMoveEvent(event);
}

void ResizeShadowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The cursor minus the drag offset is the window position: y 5 with offset 20 gives -15.
    if (resizer_.Release(event))
        KeepTopEdgeOnScreen(this, event->globalPos() - resizer_.DragOffset());
}

}  // namespace velqo
