#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace velqo {

// Answer of the exit question of a lesson.
enum ExitType {
    ExitLeaveForNow = 0,
    ExitFinishCourse = 1,
    ExitCancelled = -1,
};

// Modal message boxes. style 1 selects the student skin, every other value
// the teacher skin. Each box runs through the modal hook and is deleted
// before the answer is returned. The plain boxes answer the clicked button,
// NoButton when closed from the title bar and Cancel when the box could not
// run. Calls from a worker thread are handed to the user-interface thread.

QMessageBox::StandardButton showInformation(QWidget* parent, const QString& text, const QString& buttonText,
                                            bool showClose, int style);
// yesText and noText replace "确认" and "取消" only when both are given.
QMessageBox::StandardButton showQuestion(QWidget* parent, const QString& text, const QString& yesText,
                                         const QString& noText, int style);
// No standard button: only the close button ends it.
QMessageBox::StandardButton showWarning(QWidget* parent, const QString& text, int style);
QMessageBox::StandardButton showError(QWidget* parent, const QString& text, int style);

// Yes when confirmed with the box checked, No when confirmed unchecked,
// Cancel otherwise.
QMessageBox::StandardButton showCheckBoxQuestion(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, int style);

// A choice of 5, 10 or 15 minutes: the chosen minutes when confirmed, -1
// otherwise. buttons and defaultButton are not used.
int showDelayedBoxQuestionEx(QWidget* parent, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                             int style);
int showDelayedBoxQuestion(QWidget* parent, const QString& title, const QString& text,
                           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                           int style);

// Leave for now or finish the course; ExitCancelled when not confirmed.
ExitType showExitClassRoomQuestion(QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton, int style);

// A speaking request that confirms itself after 30 seconds: Yes when
// confirmed (by the user or the countdown), Cancel otherwise.
QMessageBox::StandardButton showReqSpeakQuestion(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, int style);

}  // namespace velqo
