// Where a member's call stands, as a state table: each row runs a sequence
// of events and checks what each answered and the state after.
#include "platform/rtcsdk/call_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo::rtcsdk {
namespace {

using Events = std::vector<std::string>;

// Events: "connect", "lose", "disconnect", "join", "fail", "leave", "left".
// Answers: "ok" or "ignored"; a join answers "first" or "again".
Events Play(CallState& call, const Events& events)
{
    Events answers;
    for (const std::string& event : events) {
        bool applied = true;
        if (event == "connect") {
            applied = call.Connect();
        } else if (event == "lose") {
            applied = call.Lose();
        } else if (event == "disconnect") {
            call.Disconnect();
        } else if (event == "join") {
            answers.push_back(call.Join() == CallState::Joining::kAgain ? "again" : "first");
            continue;
        } else if (event == "fail") {
            applied = call.Fail();
        } else if (event == "leave") {
            applied = call.Leave();
        } else if (event == "left") {
            call.Left();
        } else {
            ADD_FAILURE() << "unknown event " << event;
        }
        answers.push_back(applied ? "ok" : "ignored");
    }
    return answers;
}

// The state after a row: each letter set when its test holds.
// c connected, w was connected, j joined, f failed, l leaving, e ending.
std::string Flags(const CallState& call)
{
    std::string flags;
    flags += call.IsConnected() ? 'c' : '-';
    flags += call.WasConnected() ? 'w' : '-';
    flags += call.IsJoined() ? 'j' : '-';
    flags += call.IsFailed() ? 'f' : '-';
    flags += call.IsLeaving() ? 'l' : '-';
    flags += call.IsEnding() ? 'e' : '-';
    return flags;
}

struct Row {
    const char* name;
    Events events;
    Events answers;
    const char* flags;
};

TEST(CallStateTest, StateTable)
{
    // clang-format off
    const Row rows[] = {
        {"new", {}, {}, "------"},
        {"connected and joined", {"connect", "join"}, {"ok", "first"}, "cwj---"},
        {"a loss keeps the members: down, still joined", {"connect", "join", "lose"},
         {"ok", "first", "ok"}, "-wj---"},
        {"back after a loss joins again", {"connect", "join", "lose", "connect", "join"},
         {"ok", "first", "ok", "ok", "again"}, "cwj---"},
        {"a loss is told once", {"connect", "lose", "lose"}, {"ok", "ok", "ignored"}, "-w----"},
        {"no loss before a connection", {"lose"}, {"ignored"}, "------"},
        {"a stopped link is down, never lost", {"connect", "disconnect", "lose"},
         {"ok", "ok", "ignored"}, "-w----"},
        {"stopping a link never made leaves it never connected", {"disconnect"}, {"ok"}, "------"},
        {"failed: once, and no connection after", {"fail", "fail", "connect"},
         {"ok", "ignored", "ignored"}, "---f-e"},
        {"a failed call is left", {"fail", "leave", "left"}, {"ok", "ok", "ok"}, "----le"},
        {"leaving: once; the connection stays until stopped", {"connect", "join", "leave", "leave"},
         {"ok", "first", "ok", "ignored"}, "cwj-le"},
        {"no loss while leaving", {"connect", "leave", "lose"}, {"ok", "ok", "ignored"}, "cw--le"},
        {"no failure while leaving", {"leave", "fail"}, {"ok", "ignored"}, "----le"},
        {"no connection while leaving", {"leave", "connect"}, {"ok", "ignored"}, "----le"},
        {"left: stopped and no longer joined", {"connect", "join", "leave", "disconnect", "left"},
         {"ok", "first", "ok", "ok", "ok"}, "-w--le"},
        {"left stays left", {"leave", "left", "leave", "left"}, {"ok", "ok", "ignored", "ok"}, "----le"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallState call;
        EXPECT_EQ(Play(call, row.events), row.answers);
        EXPECT_EQ(Flags(call), row.flags);
    }
}

}  // namespace
}  // namespace velqo::rtcsdk
