#pragma once

#include "libuiparts/move_widget.h"

#include <QPointer>

namespace velqo {

// Separate translucent window drawn as the shadow of a window that cannot
// draw its own (a ShadowMoveWidget). It never moves or resizes itself: the
// framed window moves it.
class ShadowWindow : public MoveWidget {
    Q_OBJECT
public:
    explicit ShadowWindow(QWidget* parent = nullptr);

    // The window this shadow frames; not owned.
    void setWidget(QWidget* window);
    // Never shown where translucent windows show black (no compositor).
    void setVisible(bool visible) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> framed_window_;
};

}  // namespace velqo
