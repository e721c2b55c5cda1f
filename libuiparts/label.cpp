/*
 * Emits a signal for each mouse event it handles, then passes the event on to the Qt base class,
 * so directly connected slots run before Qt's own handling.
 */
#include "libuiparts/label.h"

#include <QMouseEvent>

Label::Label(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

Label::~Label() = default;

void Label::enterEvent(QEvent* event)
{
    emit enterlabel();
    QWidget::enterEvent(event);
}

void Label::leaveEvent(QEvent* event)
{
    emit leavelabel();
    QWidget::leaveEvent(event);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    emit presslabel();
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons emit presslabel when pressed but no clicked here.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
