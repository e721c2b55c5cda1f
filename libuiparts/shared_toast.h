#pragma once

#include <QString>

class QWidget;

namespace velqo {

class TransientMessage;

// The one toast shared by the whole process. Calls from a worker thread are
// handed to the user-interface thread.

// Returns the shared toast, creating it ("提示", no text) when there is none.
TransientMessage* creatTransientMessage();
// Deletes the shared toast when there is one.
void destroyTransientMessage();
// Shows text (and the GIF at gifPath, none when empty) on the shared toast
// for seconds; a call while it is showing replaces the text and restarts
// the time. parent is not used: the toast sits in the middle of the screen.
void transientInformation(QWidget* parent, const QString& text, QString gifPath, unsigned int seconds);
// Shows the GIF at gifPath in a 32 x 32 picture toast in the middle of
// parent (or of the screen) for seconds; the toast deletes itself afterwards.
void ShowLoadingPicture(QWidget* parent, QString gifPath, unsigned int seconds);

// Hides the shared toast when there is one (before a message box opens).
void HideSharedToast();

}  // namespace velqo
