/*
 * Runs one modal dialog at a time and deletes it after it has closed, with a single function-local
 * QPointer as the record of which one is open.
 */
#include "mirolan/window/feedback_form_runner.h"

#include "libbedrock/modal_hook.h"

#include <QDialog>
#include <QPointer>

namespace velqo {

namespace {

QPointer<QDialog>& Open()
{
    static QPointer<QDialog> open;
    return open;
}

}  // namespace

bool FeedbackFormRunner::Run(QDialog* form)
{
    if (Open()) {
        delete form;
        Open()->raise();
        Open()->activateWindow();
        return false;
    }
    QPointer<QDialog> running(form);
    // Recorded before the modal loop starts, because a second Run can come in from inside that
    // loop.
    Open() = running;
    ModalHook::Run(form, [running] { return running ? running->exec() : 0; });
    // The main window may have gone, and its forms with it.
    if (running)
        delete running.data();
    Open() = nullptr;
    return true;
}

QDialog* FeedbackFormRunner::OpenForm()
{
    return Open();
}

}  // namespace velqo
