/*
 * Emits a signal for each focus or hover change, then forwards the event to QLineEdit, which needs
 * the focus events for its text cursor and selection.
 */
#include "mirolan/devicetest/my_line_edit.h"

MyLineEdit::MyLineEdit(QWidget* parent) : QLineEdit(parent) {}

void MyLineEdit::SetTag(const QString& tag)
{
    tag_ = tag;
}

void MyLineEdit::focusInEvent(QFocusEvent* event)
{
    emit SigFocusIn();
    QLineEdit::focusInEvent(event);
}

void MyLineEdit::focusOutEvent(QFocusEvent* event)
{
    emit SigFocusOut();
    QLineEdit::focusOutEvent(event);
}

void MyLineEdit::enterEvent(QEvent* event)
{
    emit SigMouseIn();
    QLineEdit::enterEvent(event);
}

void MyLineEdit::leaveEvent(QEvent* event)
{
    emit SigMouseOut();
    QLineEdit::leaveEvent(event);
}
