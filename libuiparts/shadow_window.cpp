#include "libuiparts/shadow_window.h"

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

void ShadowWindow::mousePressEvent(QMouseEvent*) {}

void ShadowWindow::mouseMoveEvent(QMouseEvent*) {}

void ShadowWindow::mouseReleaseEvent(QMouseEvent*)
{
    // No top-edge rule here: a click on the shadow never moves it.
    pressed_ = false;
}

void ShadowWindow::resizeEvent(QResizeEvent*) {}

}  // namespace velqo
