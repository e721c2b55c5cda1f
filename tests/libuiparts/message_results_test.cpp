// What each message function answers for each way its box can end.
#include "libuiparts/message_functions.h"
#include "tests/libuiparts/message_answers.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include <functional>
#include <string>

namespace velqo {
namespace {

using test::AsBox;
using test::Click;
using test::CloseFromTitleBar;
using Answer = std::function<int(MessageWidget*)>;

const QMessageBox::StandardButtons kYesNo = QMessageBox::Yes | QMessageBox::No;

int ClickYes(MessageWidget* box)
{
    return Click(box, QMessageBox::Yes);
}

int ClickNo(MessageWidget* box)
{
    return Click(box, QMessageBox::No);
}

// exec() refusing to run (a nested exec of the same dialog).
int ExecRefused(MessageWidget*)
{
    return -1;
}

// The Ignore button only fills space in the button row: clicking it must neither hide the box nor
// count as the clicked button, and the Yes that follows must still work.
int ClickSpacerThenYes(MessageWidget* box)
{
    box->show();
    test::BoxButton(box, QMessageBox::Ignore)->click();
    EXPECT_TRUE(box->isVisible()) << "the spacer ends nothing";
    EXPECT_EQ(box->clickedButton(), nullptr);
    return ClickYes(box);
}

// The tick decides what Yes means. Yes with the box ticked answers Yes, Yes without it answers No,
// and every other ending in the table answers Cancel.
Answer CheckThenYes(bool checked)
{
    return [checked](MessageWidget* box) {
        auto* check = box->findChild<QCheckBox*>();
        EXPECT_NE(check, nullptr);
        check->setChecked(checked);
        return ClickYes(box);
    };
}

// The radio button whose style names the given picture (minute choices) or
// whose text is the given text (exit choices).
QRadioButton* Choice(MessageWidget* box, const QString& key)
{
    for (QRadioButton* radio : box->findChildren<QRadioButton*>())
        if (radio->text() == key || radio->styleSheet().contains(key))
            return radio;
    // Records the failure without ending the test, so the caller has to cope with null and can
    // still finish the box.
    ADD_FAILURE() << "no choice " << key.toStdString();
    return nullptr;
}

Answer ChooseThen(const QString& key, const Answer& end)
{
    // Copies both the key and the ending, because the returned function is called long after the
    // temporaries it was built from are gone.
    return [key, end](MessageWidget* box) {
        if (QRadioButton* radio = Choice(box, key))
            radio->setChecked(true);
        return end(box);
    };
}

// One table row: call opens the box, answer plays the user while that call is still in progress,
// and expected is what call must then return.
struct Case {
    std::string name;
    std::function<int()> call;
    Answer answer;
    int expected;
};

int Question()
{
    return showQuestion(nullptr, "q", "", "", 0);
}

int Information(bool showClose)
{
    return showInformation(nullptr, "i", "", showClose, 0);
}

int CheckBoxQuestion()
{
    return showCheckBoxQuestion(nullptr, "t", "remember", kYesNo, QMessageBox::Yes, 0);
}

int DelayedEx()
{
    return showDelayedBoxQuestionEx(nullptr, "t", "x", kYesNo, QMessageBox::Yes, 0);
}

int Delayed()
{
    return showDelayedBoxQuestion(nullptr, "t", "x", kYesNo, QMessageBox::Yes, 1);
}

int ExitQuestion()
{
    return showExitClassRoomQuestion(nullptr, "t", "x", kYesNo, QMessageBox::Yes, 0);
}

// Hands over No where the other question helpers hand over Yes. The countdown test further down
// still expects Yes when the time runs out.
int SpeakRequest()
{
    return showReqSpeakQuestion(nullptr, "t", "x", kYesNo, QMessageBox::No, 0);
}

TEST(MessageFunctions, AnswerFollowsHowTheBoxEnded)
{
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;
    const int none = QMessageBox::NoButton;
    // The plain boxes tell a title-bar close (NoButton) from a refused exec() (Cancel). The
    // delayed questions return the chosen minutes, 5 if the choice is untouched, and -1 for any
    // ending but Yes, even with 15 selected. The exit question likewise drops the choice unless
    // Yes ends it.
    const Case cases[] = {
        {"question yes", Question, ClickYes, yes},
        {"question cancel", Question, ClickNo, no},
        {"question title-bar close", Question, CloseFromTitleBar, none},
        {"question spacer is inert", Question, ClickSpacerThenYes, yes},
        {"question exec refused", Question, ExecRefused, cancel},
        {"information yes", [] { return Information(true); }, ClickYes, yes},
        {"information closed", [] { return Information(true); }, CloseFromTitleBar, none},
        {"information without close button", [] { return Information(false); },
         [](MessageWidget* box) {
             // Checked from inside the answer, because the box no longer exists once the message
             // function has returned.
             EXPECT_TRUE(box->GetCloseWidget()->isHidden());
             return ClickYes(box);
         },
         yes},
        {"warning closed", [] { return showWarning(nullptr, "w", 0); },
         [](MessageWidget* box) {
             // A warning has no buttons at all, so the title bar is the only way left to end it.
             EXPECT_TRUE(box->GetButtonBox()->buttons().isEmpty());
             return CloseFromTitleBar(box);
         },
         none},
        {"warning exec refused", [] { return showWarning(nullptr, "w", 0); }, ExecRefused, cancel},
        {"error yes", [] { return showError(nullptr, "e", 1); }, ClickYes, yes},
        {"check box yes checked", CheckBoxQuestion, CheckThenYes(true), yes},
        {"check box yes unchecked", CheckBoxQuestion, CheckThenYes(false), no},
        {"check box no", CheckBoxQuestion, ClickNo, cancel},
        {"check box closed", CheckBoxQuestion, CloseFromTitleBar, cancel},
        {"check box exec refused", CheckBoxQuestion, ExecRefused, cancel},
        {"delayed ex default", DelayedEx, ClickYes, 5},
        {"delayed ex choose 10", DelayedEx, ChooseThen("10_normal", ClickYes), 10},
        {"delayed ex choose 15", DelayedEx, ChooseThen("15_normal", ClickYes), 15},
        {"delayed ex closed", DelayedEx, ChooseThen("15_normal", CloseFromTitleBar), -1},
        {"delayed ex exec refused", DelayedEx, ExecRefused, -1},
        {"delayed default", Delayed, ClickYes, 5},
        {"delayed choose 15", Delayed, ChooseThen("15_normal", ClickYes), 15},
        {"delayed no", Delayed, ChooseThen("15_normal", ClickNo), -1},
        {"exit leave for now", ExitQuestion, ClickYes, ExitLeaveForNow},
        {"exit finish course", ExitQuestion, ChooseThen("结束课程", ClickYes), ExitFinishCourse},
        {"exit cancelled", ExitQuestion, ChooseThen("结束课程", ClickNo), ExitCancelled},
        {"exit closed", ExitQuestion, CloseFromTitleBar, ExitCancelled},
        {"exit exec refused", ExitQuestion, ExecRefused, ExitCancelled},
        {"speak yes", SpeakRequest, ClickYes, yes},
        {"speak no", SpeakRequest, ClickNo, cancel},
        {"speak closed", SpeakRequest, CloseFromTitleBar, cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so its count starts from zero. The value it returns takes
        // the place of the result of exec().
        test::ScopedModalAnswerer answerer([&c](QObject* dialog) {
            MessageWidget* box = AsBox(dialog);
            // If the dialog is not a message box, -1 is returned as for a refused exec(), so the
            // case ends with failures and not with a null access.
            return box ? c.answer(box) : -1;
        });
        EXPECT_EQ(c.call(), c.expected);
        // Exactly one modal run per call: zero would mean the answer came without asking, two that
        // the user was asked twice.
        EXPECT_EQ(answerer.count(), 1);
    }
}

TEST(MessageFunctions, BoxIsDeletedBeforeTheAnswerReturns)
{
    // A QPointer turns null when its object is destroyed, so deletion can be checked without
    // touching the freed box.
    QPointer<MessageWidget> seen;
    test::ScopedModalAnswerer answerer([&seen](QObject* dialog) {
        seen = AsBox(dialog);
        return ClickYes(seen);
    });
    QWidget parent;
    // A real parent is used so that a box left over would be found among its children. No event
    // loop runs between this call and the checks, so a deletion merely scheduled for later would
    // fail them.
    EXPECT_EQ(showQuestion(&parent, "q", "", "", 0), QMessageBox::Yes);
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(parent.findChildren<MessageWidget*>().isEmpty());
}

TEST(MessageFunctions, RealModalRunEndsByAClick)
{
    // Without an answerer the box runs its own loop; a timer plays the user.
    QPointer<MessageWidget> box;
    // Queued before the call and delivered by the box's own loop. The function hands out no
    // pointer while it runs, so the box is found among the visible top-level windows.
    QTimer::singleShot(0, [&box] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<MessageWidget*>(top); found && found->isVisible())
                box = found;
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isModal());
        test::BoxButton(box, QMessageBox::No)->click();
    });
    EXPECT_EQ(showQuestion(nullptr, "q", "", "", 0), QMessageBox::No);
}

TEST(MessageFunctions, SpeakRequestAcceptsItselfWhenTheCountdownEnds)
{
    QString first_text;
    test::ScopedModalAnswerer answerer([&first_text](QObject* dialog) {
        MessageWidget* box = AsBox(dialog);
        // Read before exec(), while the text still shows the full 30 seconds.
        first_text = box->GetTextWidget()->text();
        EXPECT_EQ(box->GetTextWidget()->textFormat(), Qt::RichText);
        // Has to precede exec() so that the countdown runs at the shortened pace. Nothing is
        // clicked, so the Yes expected below can only come from the countdown.
        box->SetSecondLength(2);
        return box->exec();  // the real loop, with short seconds
    });
    EXPECT_EQ(SpeakRequest(), QMessageBox::Yes);
    EXPECT_EQ(first_text, QStringLiteral("<font color = #DC143C size = 3>30</font>"
                                         "<font color = #535353 size = 3>s 未应答，老师自动成为主讲。"
                                         "</font>"));
}

TEST(MessageFunctions, WorkerThreadCallsRunOnTheUserInterfaceThread)
{
    QThread* box_thread = nullptr;
    test::ScopedModalAnswerer answerer([&box_thread](QObject* dialog) {
        box_thread = QThread::currentThread();
        return ClickNo(AsBox(dialog));
    });
    // Written by the worker and polled by this thread, hence atomic; -100 marks that no answer has
    // arrived yet.
    std::atomic<int> answer{-100};
    std::thread worker([&answer] {
        answer = showQuestion(nullptr, "q", "", "", 0);
        transientInformation(nullptr, "from a worker", "", 1);
    });
    // The wait must come before join(). The box runs on this thread, so joining first would block
    // it while the worker waits for its answer, and neither could go on.
    ASSERT_TRUE(test::WaitUntil([&answer] { return answer != -100; }));
    worker.join();
    EXPECT_EQ(answer, int(QMessageBox::No));
    EXPECT_EQ(box_thread, QThread::currentThread());
    // Waited for separately, since the end of the worker does not tell whether the toast is
    // already on screen.
    ASSERT_TRUE(test::WaitUntil([] { return creatTransientMessage()->isVisible(); }));
    EXPECT_EQ(creatTransientMessage()->thread(), QThread::currentThread());
    // The toast outlives the call that showed it, so the test removes it before the next one runs.
    destroyTransientMessage();
}

}  // namespace
}  // namespace velqo
