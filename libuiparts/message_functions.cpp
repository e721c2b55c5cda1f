/*
 * Asks the user something in a modal box and turns the way it ended into a plain answer. Each
 * public function enters through CallOnUiThread, creates a teacher or student box with NewBox,
 * adds its icon and extra widgets, and passes it to RunBox. RunBox owns the box from then on: it
 * runs it, has a reader function work out the answer while the child widgets still exist, and
 * deletes it. The functions differ mainly in that reader and in the value that stands for a
 * cancelled question.
 */
#include "libuiparts/message_functions.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/message_choices.h"
#include "libuiparts/message_widget.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/ui_thread.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>

#include <functional>

namespace velqo {

namespace {

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

// Used by the questions that offer a fixed set of buttons, whatever set their caller passes.
const Buttons kQuestionButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore;

// The box is created on the heap and handed over to RunBox, which deletes it, so a caller must not
// keep the pointer after that.
MessageWidget* NewBox(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                      Button defaultButton, int style)
{
    if (style == 1)
        return new StudentMessageWidget(parent, title, text, buttons, defaultButton);
    return new MessageWidget(parent, title, text, buttons, defaultButton);
}

// Runs the box modally through the hook, lets read turn the box and exec()'s
// code into the answer, then deletes the box. A box destroyed while it ran
// (with its parent) answers gone.
template <typename Result>
Result RunBox(MessageWidget* box, Result gone, const std::function<Result(MessageWidget*, int)>& read)
{
    // exec() runs a nested event loop in which the parent, and the box with it, may be destroyed.
    // The QPointer then turns null, which the raw pointer would not show.
    QPointer<MessageWidget> guard(box);
    const int code = ModalHook::Run(box, [box] { return box->exec(); });
    // Neither read nor delete may touch a box that is already destroyed.
    if (!guard)
        return gone;
    // Must come before the delete, since read looks at the clicked button and at radio buttons or
    // check boxes inside the box.
    const Result result = read(box, code);
    delete box;
    return result;
}

Button ClickedButton(MessageWidget* box, int code)
{
    // -1: exec() refused to run the box.
    if (code == -1)
        return QMessageBox::Cancel;
    // Without a clicked button, as after closing from the title bar, this yields NoButton.
    return box->standardButton(box->clickedButton());
}

// Tests the code first, because a box that was refused has no click to judge. Closing from the
// title bar is not a Yes either.
bool EndedWithYes(MessageWidget* box, int code)
{
    return code != -1 && box->standardButton(box->clickedButton()) == QMessageBox::Yes;
}

Button RunPlainBox(MessageWidget* box)
{
    return RunBox<Button>(box, QMessageBox::Cancel, ClickedButton);
}

int RunMinuteBox(MessageWidget* box, const MinuteChoices& choices)
{
    // The struct is captured by value, but its pointers lead into the box; they hold because
    // RunBox calls this before the delete. With 10 checked, Yes gives 10 and any other ending -1.
    return RunBox<int>(box, -1, [choices](MessageWidget* ended, int code) {
        return EndedWithYes(ended, code) ? choices.CheckedMinutes() : -1;
    });
}

}  // namespace

Button showInformation(QWidget* parent, const QString& text, const QString& buttonText, bool showClose,
                       int style)
{
    // The lambda takes the arguments by reference, so it must run while this call is still on the
    // stack. The same holds for the functions below.
    return CallOnUiThread<Button>("showInformation", QMessageBox::Cancel, [&] {
        // Done before the box is created, so the shared toast is not left up beside it.
        HideSharedToast();
        MessageWidget* box =
            NewBox(parent, QStringLiteral("提示"), text, QMessageBox::Yes, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/Images/information"));
        box->ShowCloseButton(showClose);
        // There is one button here, so the second caption stays empty.
        box->SetButtonBoxText(buttonText, QString());
        return RunPlainBox(box);
    });
}

Button showQuestion(QWidget* parent, const QString& text, const QString& yesText, const QString& noText,
                    int style)
{
    return CallOnUiThread<Button>("showQuestion", QMessageBox::Cancel, [&] {
        MessageWidget* box =
            NewBox(parent, QStringLiteral("提示"), text, kQuestionButtons, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        // With just one caption given, both buttons keep their default text, so a custom caption
        // is never paired with a standard one.
        if (!yesText.isEmpty() && !noText.isEmpty())
            box->SetButtonBoxText(yesText, noText);
        return RunPlainBox(box);
    });
}

Button showWarning(QWidget* parent, const QString& text, int style)
{
    return CallOnUiThread<Button>("showWarning", QMessageBox::Cancel, [&] {
        // The default button is still passed as Yes although the box gets no buttons. No button
        // can be clicked, so closing the box answers NoButton.
        MessageWidget* box =
            NewBox(parent, QStringLiteral("警告"), text, QMessageBox::NoButton, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/images/warning"));
        return RunPlainBox(box);
    });
}

Button showError(QWidget* parent, const QString& text, int style)
{
    return CallOnUiThread<Button>("showError", QMessageBox::Cancel, [&] {
        // Yes is the one button, so the answer is Yes after a click and NoButton after closing
        // from the title bar.
        MessageWidget* box =
            NewBox(parent, QStringLiteral("错误"), text, QMessageBox::Yes, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/Images/error"));
        return RunPlainBox(box);
    });
}

Button showCheckBoxQuestion(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                            Button defaultButton, int style)
{
    return CallOnUiThread<Button>("showCheckBoxQuestion", QMessageBox::Cancel, [&] {
        MessageWidget* box = NewBox(parent, title, text, buttons, defaultButton, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        // A child of the box, so it is deleted along with it; the lambda below may use the pointer
        // only while RunBox keeps the box alive.
        auto* check = new QCheckBox(text, box);
        box->addWidget(check);
        return RunBox<Button>(box, QMessageBox::Cancel, [check](MessageWidget* ended, int code) {
            // Yes and No describe the check mark, not the button: clicking No gives Cancel, while
            // Yes with the mark unset gives No.
            if (!EndedWithYes(ended, code))
                return QMessageBox::Cancel;
            return check->isChecked() ? QMessageBox::Yes : QMessageBox::No;
        });
    });
}

int showDelayedBoxQuestionEx(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                             Button defaultButton, int style)
{
    return CallOnUiThread<int>("showDelayedBoxQuestionEx", -1, [&] {
        // Offers Yes alone; the close button shown below is the way out without choosing, and it
        // answers -1.
        MessageWidget* box = NewBox(parent, title, text, QMessageBox::Yes, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        box->ShowCloseButton(true);
        // The label stays empty here and the hover pictures are used; showDelayedBoxQuestion shows
        // the title there and leaves them out.
        const MinuteChoices choices = AddMinuteChoices(box, QString(), true);
        return RunMinuteBox(box, choices);
    });
}

int showDelayedBoxQuestion(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                           Button defaultButton, int style)
{
    return CallOnUiThread<int>("showDelayedBoxQuestion", -1, [&] {
        MessageWidget* box = NewBox(parent, title, text, kQuestionButtons, QMessageBox::Yes, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        // Fixes the size before the choices are added, so the box does not grow with them.
        box->setFixedSize(360, 240);
        const MinuteChoices choices = AddMinuteChoices(box, title, false);
        return RunMinuteBox(box, choices);
    });
}

ExitType showExitClassRoomQuestion(QWidget* parent, const QString& title, const QString& text,
                                   Buttons buttons, Button defaultButton, int style)
{
    return CallOnUiThread<ExitType>("showExitClassRoomQuestion", ExitCancelled, [&] {
        MessageWidget* box = NewBox(parent, title, text, kQuestionButtons, defaultButton, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        const ExitChoices choices = AddExitChoices(box);
        // The radio buttons count only after Yes. One of them starts checked, so confirming at
        // once answers ExitLeaveForNow.
        return RunBox<ExitType>(box, ExitCancelled, [choices](MessageWidget* ended, int code) {
            if (!EndedWithYes(ended, code))
                return ExitCancelled;
            if (choices.leave->isChecked())
                return ExitLeaveForNow;
            return choices.finish->isChecked() ? ExitFinishCourse : ExitCancelled;
        });
    });
}

Button showReqSpeakQuestion(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                            Button defaultButton, int style)
{
    return CallOnUiThread<Button>("showReqSpeakQuestion", QMessageBox::Cancel, [&] {
        MessageWidget* box = NewBox(parent, title, text, kQuestionButtons, defaultButton, style);
        box->setIcon(QStringLiteral(":/Images/question"));
        box->SetShowTimeText(true);
        box->SetShowTime(30);
        // Looks at exec()'s code and not at the clicked button, because a countdown that confirms
        // the box involves no click. Other codes, the -1 of a refused box among them, become
        // Cancel.
        return RunBox<Button>(box, QMessageBox::Cancel, [](MessageWidget*, int code) {
            return code == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Cancel;
        });
    });
}

}  // namespace velqo
