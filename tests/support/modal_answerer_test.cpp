/*
 * Checks that a modal dialog gets its result from a ScopedModalAnswerer while one is in scope, and
 * runs its own event loop again once that scope ends.
 */
#include "tests/support/modal_answerer.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

int RunDialog(QDialog& dialog)
{
    return ModalHook::Run(&dialog, [&dialog] { return dialog.exec(); });
}

TEST(ModalAnswerer, AnswersDialogsWithoutBlockingAndRestoresNormalRuns)
{
    QDialog dialog;
    dialog.setObjectName("askAgain");
    {
        // A dialog of another name would get Rejected, so the Accepted results below also show
        // that this very dialog reached the answerer.
        ScopedModalAnswerer answerer([](QObject* shown) {
            return shown->objectName() == "askAgain" ? QDialog::Accepted : QDialog::Rejected;
        });
        EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
        EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
        EXPECT_EQ(answerer.count(), 2);
        EXPECT_FALSE(dialog.isVisible()) << "an answered dialog is never shown";
    }
    EXPECT_FALSE(ModalHook::HasAnswerer());

    // Without an answerer the dialog's own loop runs.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(RunDialog(dialog), QDialog::Rejected);
}

}  // namespace
}  // namespace velqo::test
