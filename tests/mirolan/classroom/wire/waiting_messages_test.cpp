// The messages that wait behind a handler's box or blocking call: handled in
// order, and bounded: past a limit the oldest board message goes first,
// other messages only when no board message waits.
#include "mirolan/classroom/wire/waiting_messages.h"

#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace velqo {
namespace {

// A message of code whose payload names it.
WaitingMessages::Message Waiting(const std::string& code, const std::string& name, int payload_bytes = 0)
{
    ClassroomMessage message;
    message.methodtype = code;
    // The padding makes a message heavier without changing its name. Names strips every 'x' again,
    // so a name must not contain that letter.
    message.methodparam = name + std::string(static_cast<size_t>(payload_bytes), 'x');
    return {"lesson", "100", 100, QString::fromStdString(WriteEnvelope(message))};
}

// Empties the queue through Pop, so anything to be checked about its contents must be checked
// before this call.
QStringList Names(WaitingMessages& waiting)
{
    QStringList names;
    while (!waiting.Empty()) {
        ClassroomMessage message;
        // Pop both returns and removes the oldest message, so the loop ends even when an envelope
        // fails to read.
        EXPECT_TRUE(ReadEnvelope(waiting.Pop().msg.toStdString(), &message));
        names << QString::fromStdString(message.methodparam).remove('x');
    }
    return names;
}

TEST(WaitingMessages, PastALimitTheOldestBoardMessageGoesFirst)
{
    struct Case {
        const char* name;
        WaitingMessages::Limits limits;
        std::vector<WaitingMessages::Message> pushed;
        QStringList kept;
        uint64_t dropped;
    };
    // Room for the clear and a short stroke, not for a long stroke as well.
    WaitingMessages measure;
    measure.Push(Waiting(CODE_CLEAR_DRAW, "clear"));
    measure.Push(Waiting(CODE_DRAW, "s3"));
    // Measured and not written as a number, because the envelope adds its own bytes to each
    // payload. The margin of 100 is less than the 300 bytes of padding on a long stroke.
    const size_t room = measure.Bytes() + 100;
    // clang-format off
    const Case cases[] = {
        {"within the limits: all, in order", {4, 1 << 20},
         {Waiting(CODE_GRANT_DRAW, "g"), Waiting(CODE_DRAW, "s1"), Waiting(CODE_IM, "chat")},
         {"g", "s1", "chat"}, 0},
        {"too many: the oldest stroke, not the grant before it", {3, 1 << 20},
         {Waiting(CODE_GRANT_DRAW, "g"), Waiting(CODE_DRAW, "s1"), Waiting(CODE_LINE, "s2"),
          Waiting(CODE_IM, "chat")},
         {"g", "s2", "chat"}, 1},
        {"scroll and board size are board messages too", {2, 1 << 20},
         {Waiting(CODE_SCROLL, "scroll"), Waiting(CODE_BOARD_SIZE, "size"), Waiting(CODE_PAGE_TURN, "page"),
          Waiting(CODE_SPEAKER_CHANGED, "speaker")},
         {"page", "speaker"}, 2},
        {"no board message waits: the oldest message", {2, 1 << 20},
         {Waiting(CODE_IM, "c1"), Waiting(CODE_IM, "c2"), Waiting(CODE_IM, "c3")},
         {"c2", "c3"}, 1},
        {"too many bytes: strokes go until the rest fits", {100, room},
         {Waiting(CODE_DRAW, "s1", 300), Waiting(CODE_CLEAR_DRAW, "clear"), Waiting(CODE_DRAW, "s2", 300),
          Waiting(CODE_DRAW, "s3")},
         {"clear", "s3"}, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue for each case, since the count of dropped messages builds up over the life
        // of the queue.
        WaitingMessages waiting(c.limits);
        for (const WaitingMessages::Message& message : c.pushed)
            waiting.Push(message);
        // Size and bytes are read while the messages still wait; after Names both would be zero
        // and the limits would pass unseen.
        EXPECT_LE(waiting.Size(), c.limits.max_messages);
        EXPECT_LE(waiting.Bytes(), c.limits.max_bytes);
        // Dropped and kept add up to what was pushed: in the scroll case four go in, two are
        // dropped and two stay.
        EXPECT_EQ(waiting.Dropped(), c.dropped);
        EXPECT_EQ(Names(waiting), c.kept);
        // Pop must give back exactly what Push counted. Any remainder would shrink the room for
        // later messages until they were dropped without need.
        EXPECT_EQ(waiting.Bytes(), 0u);
    }
}

TEST(WaitingMessages, RemovedMessagesGiveTheirBytesBack)
{
    WaitingMessages waiting;
    waiting.Push(Waiting(CODE_SPEAKER_REQUEST, "ask"));
    waiting.Push(Waiting(CODE_DRAW, "s1"));
    const size_t both = waiting.Bytes();
    // The predicate sees the whole envelope text and not just the payload, so the word it looks
    // for must not occur in the stroke's envelope.
    waiting.RemoveIf([](const WaitingMessages::Message& message) { return message.msg.contains("ask"); });
    EXPECT_EQ(waiting.Size(), 1u);
    // Bytes of removed messages that stayed counted would make the queue drop board messages
    // although there was room.
    EXPECT_LT(waiting.Bytes(), both);
    EXPECT_EQ(Names(waiting), QStringList{"s1"});
}

}  // namespace
}  // namespace velqo
