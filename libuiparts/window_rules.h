#pragma once

class QPoint;
class QWidget;

namespace velqo {

// Rules the frameless windows share.

// Layout margin on all sides: 0 while maximized, the shadow margin
// otherwise. A window without a layout is left unchanged.
void ApplyShadowLayoutMargin(QWidget* window, int margin);

// A window dropped with its top edge at or above the top of the desktop
// (position.y() <= 0) is placed at (position.x(), 0).
void KeepTopEdgeOnScreen(QWidget* window, const QPoint& position);

}  // namespace velqo
