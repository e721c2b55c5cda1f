#include "libuiparts/shadow_window.h"

#include "libuiparts/compositor_probe.h"

#include <QVBoxLayout>

namespace velqo {

ShadowWindow::ShadowWindow(QWidget* parent) : MoveWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setLayout(new QVBoxLayout);
}

void ShadowWindow::setWidget(QWidget* window)
{
    framed_window_ = window;
}

void ShadowWindow::setVisible(bool visible)
{
    // A shadow of its own is all this window is: without a compositor it
    // would be a black box, so it stays hidden.
    MoveWidget::setVisible(visible && CompositorProbe::TranslucencyShows());
}

void ShadowWindow::mousePressEvent(QMouseEvent*) {}

void ShadowWindow::mouseMoveEvent(QMouseEvent*) {}

void ShadowWindow::mouseReleaseEvent(QMouseEvent*)
{
    // No top-edge rule here: a click on the shadow never moves it.
    pressed_ = false;
}

void ShadowWindow::resizeEvent(QResizeEvent*) {}

}  // namespace velqo
