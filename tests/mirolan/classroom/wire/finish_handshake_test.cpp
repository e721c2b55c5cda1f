// The finish-class handshake of one side as a state table: each row runs a
// sequence of events and checks what each answered and the state after.
#include "mirolan/classroom/wire/finish_handshake.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace velqo {
namespace {

using Step = FinishHandshake::Step;

// Turns a step into a word so that a failed row prints readable lists. There is no default case,
// which lets compilers warn when an enumerator is added without a name here.
QString StepName(Step step)
{
    switch (step) {
        case Step::kNothing:
            return "nothing";
        case Step::kDropped:
            return "dropped";
        case Step::kEndLesson:
            return "end lesson";
        case Step::kRefused:
            return "refused";
        case Step::kAsk:
            return "ask";
    }
    return "?";
}

// Events: "send", "tick", "tick*N", "<text>" (a peer text), "handled", "end".
QStringList Play(FinishHandshake& handshake, const QStringList& events)
{
    QStringList answers;
    for (const QString& event : events) {
        if (event == "send") {
            answers << (handshake.SendRequest() ? "sent" : "locked");
        } else if (event.startsWith("tick")) {
            // The count is the part after the '*': "tick*29" runs 29 ticks, a plain "tick" one.
            const int count = event.contains('*') ? event.section('*', 1).toInt() : 1;
            bool freed = false;
            // Only the last tick's result is kept. If the lock-out ended in the middle of a batch,
            // the answer would still read "tick", so the table plays the 30th tick as an event of
            // its own.
            for (int i = 0; i < count; ++i)
                freed = handshake.Tick();
            answers << (freed ? "free" : "tick");
        } else if (event == "handled") {
            answers << (handshake.Handled() ? "answer" : "silent");
        } else if (event == "end") {
            handshake.EndLesson();
            answers << "ended";
        } else {
            // Any other word goes in as a text from the peer. A misspelt event name is therefore
            // not reported as such but plays as an unknown text.
            answers << StepName(handshake.Receive(event));
        }
    }
    return answers;
}

// One row of the table: answers holds one entry for each event, and the three flags describe the
// state after the last event.
struct Row {
    const char* name;
    QStringList events;
    QStringList answers;
    // A refusal and the end of the lesson both leave the request pending; an "ok" from the peer
    // settles it.
    bool pending;
    // Tells of the lock-out only. After the lesson has ended it can still be true although
    // SendRequest answers "locked", as the row that ends while asked shows.
    bool allowed;
    // True from a peer's request or refusal until Handled or the end of the lesson. Texts that
    // arrive in between are dropped.
    bool answer_open;
};

TEST(FinishHandshakeTest, StateTable)
{
    // clang-format off
    const Row rows[] = {
        {"ask", {"send"}, {"sent"}, true, false, false},
        {"ask twice in the lock-out", {"send", "send"}, {"sent", "locked"}, true, false, false},
        {"agree", {"send", "ok"}, {"sent", "end lesson"}, false, false, false},
        {"a second ok finds the request answered", {"send", "ok", "ok"},
         {"sent", "end lesson", "nothing"}, false, false, false},
        {"refuse: the request stays pending", {"send", "no", "handled"},
         {"sent", "refused", "answer"}, true, false, false},
        {"an ok after a no ends the lesson", {"send", "no", "handled", "ok"},
         {"sent", "refused", "answer", "end lesson"}, false, false, false},
        {"texts during the refusal notice are dropped", {"send", "no", "ok", "00"},
         {"sent", "refused", "dropped", "dropped"}, true, false, true},
        {"no answer: 29 ticks keep the lock-out, the 30th ends it",
         {"send", "tick*29", "send", "tick", "send"},
         {"sent", "tick", "locked", "free", "sent"}, true, false, false},
        {"ticks without a request change nothing", {"tick*40"}, {"tick"}, false, true, false},
        {"stray ok", {"ok"}, {"nothing"}, false, true, false},
        {"the peer asks; texts wait for the answer", {"00", "ok", "00", "handled", "00"},
         {"ask", "dropped", "dropped", "answer", "ask"}, false, true, true},
        {"an unknown text blocks nothing", {"hello", "00"}, {"nothing", "ask"}, false, true, true},
        {"lesson end while asked: no answer, nothing more", {"00", "end", "handled", "00", "send"},
         {"ask", "ended", "silent", "dropped", "locked"}, false, true, false},
        {"lesson end with a request out", {"send", "end", "ok"}, {"sent", "ended", "dropped"},
         true, false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        // Each row starts from a new handshake, so no lock-out or pending request carries over
        // from the row before.
        FinishHandshake handshake;
        EXPECT_EQ(Play(handshake, row.events), row.answers);
        EXPECT_EQ(handshake.IsPending(), row.pending);
        EXPECT_EQ(handshake.IsRequestAllowed(), row.allowed);
        EXPECT_EQ(handshake.IsAnswerOpen(), row.answer_open);
    }
}

// Agreeing to the peer's request lets its end of the lesson count for the
// lock-out's 30 ticks, beside an own request's lock-out.
TEST(FinishHandshakeTest, AnAgreementLastsThirtyTicks)
{
    FinishHandshake handshake;
    EXPECT_FALSE(handshake.IsCounting());
    ASSERT_EQ(handshake.Receive("00"), Step::kAsk);
    ASSERT_TRUE(handshake.Handled());
    handshake.Agree(200);
    EXPECT_EQ(handshake.GetAgreedPeer(), 200u);
    EXPECT_TRUE(handshake.IsCounting());
    EXPECT_TRUE(handshake.IsRequestAllowed()) << "agreeing is no request of our own";
    // 29 ticks must leave the agreement standing and the next one ends it, the same boundary as
    // for the lock-out in the table.
    for (int tick = 0; tick < 29; ++tick)
        handshake.Tick();
    EXPECT_EQ(handshake.GetAgreedPeer(), 200u);
    handshake.Tick();
    // 0 stands for no agreed peer.
    EXPECT_EQ(handshake.GetAgreedPeer(), 0u);
    EXPECT_FALSE(handshake.IsCounting());

    // A request of our own after agreeing: each counts its own time.
    handshake.Agree(200);
    for (int tick = 0; tick < 10; ++tick)
        handshake.Tick();
    // Sent 10 ticks after the agreement, so the two run out apart: the agreement at tick 30, after
    // the 20 below, and the lock-out at tick 40, after the last 10. IsCounting stays true until
    // both are over.
    ASSERT_TRUE(handshake.SendRequest());
    for (int tick = 0; tick < 20; ++tick)
        handshake.Tick();
    EXPECT_EQ(handshake.GetAgreedPeer(), 0u);
    EXPECT_TRUE(handshake.IsCounting()) << "the own request's lock-out goes on";
    for (int tick = 0; tick < 10; ++tick)
        handshake.Tick();
    EXPECT_FALSE(handshake.IsCounting());

    // Nothing is agreed once the lesson has ended.
    handshake.EndLesson();
    // After the end of the lesson Agree leaves the peer at 0, so a late click on an open question
    // cannot start a new agreement.
    handshake.Agree(200);
    EXPECT_EQ(handshake.GetAgreedPeer(), 0u);
}

}  // namespace
}  // namespace velqo
