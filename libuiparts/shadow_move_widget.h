#pragma once

#include "libuiparts/no_shadow_move_widget.h"

#include <QPoint>
#include <QPointer>

namespace velqo {

// White-bodied window paired with a separate shadow window (ShadowWindow)
// that it takes along when dragged and shows, hides and closes with itself.
// Neither window owns the other.
class ShadowMoveWidget : public NoShadowMoveWidget {
    Q_OBJECT
public:
    explicit ShadowMoveWidget(QWidget* parent = nullptr);

    void setDropShadowWindow(QWidget* shadow);
    QWidget* dropShadowWindow() const { return shadow_window_; }
    // Activates the shadow, then this window, so this one ends on top.
    void ActiveCurrentWindow();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Not owned; a shadow destroyed first reads as none.
    QPointer<QWidget> shadow_window_;
    bool drag_armed_ = false;
    QPoint drag_offset_;
};

}  // namespace velqo
