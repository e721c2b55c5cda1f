#pragma once

class QDialog;

namespace velqo {

// Runs the feedback, rating and comment forms that the home window opens,
// one at a time: a page that asks again while one is open, or a menu entry
// chosen meanwhile, raises the open form instead of opening a second one.
class FeedbackFormRunner {
public:
    // Runs form modally (through the modal hook) and deletes it afterwards,
    // unless its parent took it along meanwhile. False, with form deleted
    // unshown, when another form is open.
    static bool Run(QDialog* form);
    // The form that runs now, or null.
    static QDialog* OpenForm();
};

}  // namespace velqo
