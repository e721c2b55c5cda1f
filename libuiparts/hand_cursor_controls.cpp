/*
 * Each constructor hands its parent to the Qt control and sets the cursor on the new widget;
 * clicking, drawing and checked state remain entirely with Qt's own classes.
 */
#include "libuiparts/hand_cursor_controls.h"

namespace velqo {

HandCursorButton::HandCursorButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

HandCursorButton::~HandCursorButton() = default;

HandCursorCheckBox::HandCursorCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

HandCursorCheckBox::~HandCursorCheckBox() = default;

HandCursorRadioButton::HandCursorRadioButton(QWidget* parent) : QRadioButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

HandCursorRadioButton::~HandCursorRadioButton() = default;

}  // namespace velqo
