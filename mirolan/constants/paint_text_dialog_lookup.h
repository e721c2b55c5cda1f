// Finding the whiteboard's text input box from outside its window: the box
// carries a fixed accessible name, and the lookup searches the application's
// widgets for it.
#pragma once

#include <QString>
#include <QWidget>

namespace velqo {

// The accessible name the text input box gives itself when it is built.
extern const QString PAINT_TEXT_DIALOG_NAME;

// The native window id of the first widget named PAINT_TEXT_DIALOG_NAME,
// or 0 when there is none (or no application object yet).
WId FindPaintTextDialogWindow();

}  // namespace velqo
