// What the heartbeat server writes, read by read: every reply object handed
// to the session store once and in order, whatever the reads cut.

#include "mirolan/session/client_proxy_event_handler.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/session/log_lines.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

using test::LogLines;
using Values = std::vector<uint>;

// Feeds byte chunks to a ClientProxyEventHandler and compares the values UserManager then signals,
// and the parse-failure lines in Qt's debug output, with the expected ones. The signal comes from
// a process-wide object, so each case uses its own handler, spy and log collector. The other two
// tests check the heartbeat text and a new handler's starting state without a connection.
const QString kParseFailed = QStringLiteral("heartbeat return json-string parsed failed");

Values ValuesOf(const QSignalSpy& spy)
{
    Values values;
    for (const QList<QVariant>& arguments : spy)
        values.push_back(arguments.at(0).toUInt());
    return values;
}

TEST(HeartbeatReplies, EachReplyObjectReachesTheStoreOnceWhateverTheReads)
{
    const std::string cut = u8"{\"reply\":5,\"n\":\"老\"}";
    // The character takes three UTF-8 bytes starting at offset 16, so the cut falls at 17: the
    // first read ends with a lone lead byte, the second starts with the remaining two.
    const std::size_t inside_character = cut.find(u8"老") + 1;
    const struct {
        const char* name;
        std::vector<std::string> reads;
        Values values;
        // Counts text taken for a reply that does not parse. An object ends at its first closing
        // brace, so {"reply":"a}b"} is tried as {"reply":"a} and fails once, while { "reply":1} is
        // not taken for a reply and adds nothing.
        int parse_failures;
    } cases[] = {
        {"two in one read", {R"({"reply":1}{"reply":3})"}, {1, 3}, 0},
        {"text around and between", {R"(xx{"reply":2} {"a":1}\n{"reply":7}zz)"}, {2, 7}, 0},
        {"white space after the brace", {R"({ "reply":1}{"reply" :1})"}, {}, 0},
        {"closing brace inside a value", {R"({"reply":"a}b"}{"reply":4})"}, {4}, 1},
        {"not JSON", {R"({"reply":x}{"reply":})"}, {}, 2},
        {"more members", {R"({"reply":6,"at":1})"}, {6}, 0},
        {"split inside the key", {R"({"rep)", R"(ly":3})"}, {3}, 0},
        {"split after the colon", {R"({"reply":)", R"(1}{"reply":2)", "}"}, {1, 2}, 0},
        {"split at the opening brace", {"junk{", R"("reply":8})"}, {8}, 0},
        {"split inside a character", {cut.substr(0, inside_character), cut.substr(inside_character)}, {5}, 0},
        {"line break inside", {"{\"reply\":\n1}", R"({"reply":9})"}, {9}, 0},
        {"unfinished reply too long to keep",
         {"{\"reply\":" + std::string(HeartbeatReplyReader::kMaxPending, '1'), "}", R"({"reply":4})"},
         {4},
         0},
        {"a zero byte ends the text", {std::string("{\"reply\":1}\0{\"reply\":3}", 23)}, {1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientProxyEventHandler handler(ClientHeartbeatRequest{});
        QSignalSpy states(UserManager::GetInstance(), &UserManager::SigHeartBeatState);
        LogLines debug;
        for (const std::string& read : c.reads)
            handler.OnReadData(read.data(), static_cast<int>(read.size()));
        // No event loop runs between the reads and this check, so the values must be signalled
        // before OnReadData returns.
        EXPECT_EQ(ValuesOf(states), c.values);
        EXPECT_EQ(debug.Count(kParseFailed), c.parse_failures) << debug.All().join("\n").toStdString();
    }
}

TEST(HeartbeatReplies, TheHeartbeatIsCompactJsonInFieldOrder)
{
    ClientHeartbeatRequest request;
    request.type = 3;
    request.userMark = u8"13800000001teacher";
    request.token = "a\"b";
    EXPECT_EQ(ClientProxyEventHandler::BuildHeartbeatJson(request),
              QStringLiteral(R"({"type":3,"userMark":"13800000001teacher","token":"a\"b"})"));
}

TEST(HeartbeatReplies, TheFirstHeartbeatHasTypeTwoWhateverTheRecordSaid)
{
    ClientHeartbeatRequest request;
    // A type other than the expected one shows that the constructor overrides what the request
    // carries.
    request.type = 1;
    ClientProxyEventHandler handler(request);
    EXPECT_EQ(handler.Type(), ClientProxyEventHandler::kTypeFirst);
    EXPECT_FALSE(handler.IsConnected());
    EXPECT_FALSE(handler.TimerActive());
}

}  // namespace
}  // namespace velqo
