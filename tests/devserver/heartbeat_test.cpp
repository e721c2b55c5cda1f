// The heartbeat channel: heartbeats written back to back, cut anywhere, are
// each answered once; junk between them is skipped; the switch makes every
// answer "logged in elsewhere"; a client that never closes its object is
// let go.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/dev_store.h"
#include "tools/devserver/heartbeat_server.h"
#include "tools/devserver/heartbeat_stream.h"
#include "tools/devserver/lesson_attendance.h"
#include "tools/devserver/server_options.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

using Texts = std::vector<std::string>;

// One stream takes all the reads of a row, so what it remembers between calls is tested: an object
// cut inside a key comes out whole after the second read. Braces count only outside strings. In
// the split escape row the first read ends with a backslash, so the quote that opens the second is
// part of the string, and so is the brace after it.
TEST(HeartbeatStream, CutsObjectsWhereverTheReadsEnd)
{
    const struct {
        const char* name;
        std::vector<std::string> reads;
        Texts objects;
    } cases[] = {
        {"two in one read", {R"({"type":2}{"type":1})"}, {R"({"type":2})", R"({"type":1})"}},
        {"split inside a key", {R"({"ty)", R"(pe":1})"}, {R"({"type":1})"}},
        {"junk around", {"xx\n{\"a\":1} \r\n yy{\"b\":2}zz"}, {R"({"a":1})", R"({"b":2})"}},
        {"braces in strings", {R"({"userMark":"a}{b\"}"})"}, {R"({"userMark":"a}{b\"}"})"}},
        {"escape split across reads", {R"({"t":"a\)", R"("}"})"}, {R"({"t":"a\"}"})"}},
        {"nested", {R"({"a":{"b":{}}})"}, {R"({"a":{"b":{}}})"}},
        {"stray closing brace", {"}}{\"a\":1}"}, {R"({"a":1})"}},
        {"unfinished", {R"({"type":1)"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeartbeatStream stream;
        Texts got;
        for (const std::string& read : c.reads) {
            for (std::string& object : stream.Take(read.data(), read.size()))
                got.push_back(object);
        }
        EXPECT_EQ(got, c.objects);
        // An object that is merely unfinished yields nothing, but it is no overflow either.
        EXPECT_FALSE(stream.Overflowed());
    }
}

TEST(HeartbeatStream, AnObjectThatNeverClosesOverflowsAndTakesNothingMore)
{
    HeartbeatStream stream;
    // The opening ten characters come on top of kMaxObject, so the limit is passed with no closing
    // brace in sight.
    const std::string open = "{\"token\":\"" + std::string(HeartbeatStream::kMaxObject, 'x');
    EXPECT_TRUE(stream.Take(open.data(), open.size()).empty());
    EXPECT_TRUE(stream.Overflowed());
    // Would close the long object and adds a complete one. Nothing may come out, because an
    // overflow is final for the stream.
    const std::string rest = "\"}{\"a\":1}";
    EXPECT_TRUE(stream.Take(rest.data(), rest.size()).empty());
}

// A raw client of the heartbeat channel.
class Channel {
public:
    explicit Channel(quint16 port, const QString& host = QStringLiteral("127.0.0.1"))
    {
        socket_.connectToHost(host, port);
        // A non-fatal check, as the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(socket_.waitForConnected(5000));
    }
    // Waits until bytes have gone out, as no event loop runs here to send them. Separate writes
    // can still arrive joined, which the server has to bear in any case.
    void Write(const QByteArray& bytes)
    {
        socket_.write(bytes);
        socket_.waitForBytesWritten(5000);
    }
    // Reads until at least bytes have come (or the wait ends).
    QByteArray Read(int bytes, int timeout_ms = 5000)
    {
        WaitUntil(
            [&] {
                socket_.waitForReadyRead(20);
                // Bytes add up over the calls, so Read returns all that came since the connection
                // opened, not just what is new. Asking for one byte more than expected with a
                // short wait thus shows that nothing further arrived.
                received_ += socket_.readAll();
                return received_.size() >= bytes;
            },
            timeout_ms);
        return received_;
    }
    bool ClosedByPeer(int timeout_ms = 5000)
    {
        return WaitUntil(
            [&] {
                socket_.waitForReadyRead(20);
                // Drops what is waiting, so replies that arrive during this wait are missing from
                // a later Read.
                socket_.readAll();
                return socket_.state() == QAbstractSocket::UnconnectedState;
            },
            timeout_ms);
    }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

// Puts the texts in without escaping, so a caller can pass a JSON escape in the mark and must not
// pass a bare quote.
std::string Heartbeat(int type, const std::string& mark, const std::string& token)
{
    return "{\"type\":" + std::to_string(type) + ",\"userMark\":\"" + mark + "\",\"token\":\"" + token +
           "\"}";
}

// The pattern is a regular expression and its matches are counted, so special characters in it
// need escaping.
int HeartbeatLines(const DevServerProcess& server, const QString& pattern)
{
    return server.Log().count(QRegularExpression(pattern));
}

// Sends two heartbeats in one write and a third, with junk before it, in two. Three replies must
// come back, and the log must hold one line for each with its type and whether the session is
// known.
TEST(DevServerHeartbeat, EveryHeartbeatIsAnsweredOnceWhateverTheReadsAndLogged)
{
    const std::string token = TokenOf(kRoleTeacher);
    const std::string mark = std::string(Seeded(kRoleTeacher).account) + "teacher";
    Channel channel(Server().HeartbeatPort());
    channel.Write(QByteArray::fromStdString(Heartbeat(2, mark, token) + Heartbeat(1, mark, token)));
    const std::string third = "junk\n" + Heartbeat(1, mark, "not-a-token");
    // Twenty bytes are the five of the junk line and fifteen of the object, so the cut falls
    // inside the key userMark.
    channel.Write(QByteArray::fromStdString(third.substr(0, 20)));
    channel.Write(QByteArray::fromStdString(third.substr(20)));
    channel.Write("{\"type\":\"x\"");  // never closed: no answer
    const QByteArray expected = R"({"reply":1}{"reply":1}{"reply":1})";
    EXPECT_EQ(channel.Read(expected.size()), expected);
    // A reply is 11 bytes, so three make 33; the wait of 200 ms for a 34th shows that the unclosed
    // object got no answer.
    EXPECT_EQ(channel.Read(expected.size() + 1, 200), expected);

    const QString prefix =
        "HEARTBEAT type=%1 userMark=" + QString::fromStdString(mark) + " session=%2 -> reply=1";
    // The log may lag behind the replies, so the test waits for the line of the last heartbeat;
    // the two before it can then be counted directly. A token nobody was given is logged as
    // unknown but still answered with 1.
    EXPECT_TRUE(WaitUntil([&] { return HeartbeatLines(Server(), prefix.arg(1).arg("unknown")) == 1; }));
    EXPECT_EQ(HeartbeatLines(Server(), prefix.arg(2).arg("known")), 1);
    EXPECT_EQ(HeartbeatLines(Server(), prefix.arg(1).arg("known")), 1);
    // The session token must not reach the log.
    EXPECT_FALSE(Server().Log().contains(QString::fromStdString(token)));
}

TEST(DevServerHeartbeat, WhatIsNoHeartbeatGetsNoAnswerAndTheChannelGoesOn)
{
    Channel channel(Server().HeartbeatPort());
    // The bracketed list stands outside any object and is skipped. The two pieces in braces are
    // cut out as objects but are not valid JSON, hence at least two malformed lines in the shared
    // server's log.
    channel.Write("[1,2]{not json}{\"type\":\n\"\x01\"}");
    // The mark holds a JSON escape, backslash and n, which becomes a real line break only once the
    // server has parsed it.
    channel.Write(QByteArray::fromStdString(Heartbeat(1, "line\\nbreak", "")));
    EXPECT_EQ(channel.Read(11), R"({"reply":1})");
    EXPECT_TRUE(WaitUntil([] { return HeartbeatLines(Server(), "HEARTBEAT malformed") >= 2; }));
    // A mark never breaks the log into two lines.
    EXPECT_EQ(HeartbeatLines(Server(), "userMark=line\\?break session=unknown"), 1);
}

TEST(DevServerHeartbeat, AnObjectThatNeverEndsClosesTheConnection)
{
    Channel channel(Server().HeartbeatPort());
    channel.Write("{\"token\":\"" + QByteArray(HeartbeatStream::kMaxObject + 10, 'x'));
    EXPECT_TRUE(channel.ClosedByPeer());
    // A second connection is answered as usual, so only the one that overflowed was ended.
    Channel next(Server().HeartbeatPort());
    next.Write(QByteArray::fromStdString(Heartbeat(1, "m", "")));
    EXPECT_EQ(next.Read(11), R"({"reply":1})");
}

TEST(DevServerHeartbeat, TheSwitchAnswersLoggedInElsewhere)
{
    // The switch belongs to the whole process, so it cannot be tried on the shared server.
    DevServerProcess server;
    ASSERT_TRUE(server.Start({"--heartbeat-elsewhere"})) << server.Log().toStdString();
    Channel channel(server.HeartbeatPort());
    channel.Write(QByteArray::fromStdString(Heartbeat(2, "m", "") + Heartbeat(1, "m", "")));
    EXPECT_EQ(channel.Read(22), R"({"reply":3}{"reply":3})");
}

TEST(DevServerHeartbeat, TheHeartbeatPortIsChosenOnTheCommandLine)
{
    DevServerProcess first;
    ASSERT_TRUE(first.Start()) << first.Log().toStdString();
    const quint16 port = first.HeartbeatPort();
    EXPECT_NE(port, first.Port());
    // Taken by the first server: the second one refuses to start and ends
    // (the wait ends with it; the bound is for a loaded machine).
    DevServerProcess second;
    EXPECT_FALSE(second.Start({"--heartbeat-port", QString::number(port)}, 60000));
    EXPECT_TRUE(second.Log().contains(QStringLiteral("for heartbeats")));
    // Stopping the first server frees the port, and the same second server then starts with the
    // very arguments that failed before.
    ASSERT_TRUE(first.Stop());
    ASSERT_TRUE(second.Start({"--heartbeat-port", QString::number(port)})) << second.Log().toStdString();
    EXPECT_EQ(second.HeartbeatPort(), port);
}

// Servers side by side take the clients' fixed port each on a loopback
// address of its own, and the configuration written for one names its
// address.
TEST(DevServerHeartbeat, ServersSideBySideEachAnswerOnTheirOwnLoopbackAddress)
{
    DevServerProcess plain;
    ASSERT_TRUE(plain.Start({"--heartbeat-host", "127.0.72.1"})) << plain.Log().toStdString();
    const quint16 port = plain.HeartbeatPort();
    DevServerProcess elsewhere;
    ASSERT_TRUE(elsewhere.Start({"--heartbeat-host", "127.0.72.2", "--heartbeat-port", QString::number(port),
                                 "--heartbeat-elsewhere"}))
        << elsewhere.Log().toStdString();
    EXPECT_EQ(elsewhere.HeartbeatHost(), QStringLiteral("127.0.72.2"));
    Channel first(port, plain.HeartbeatHost());
    Channel second(port, elsewhere.HeartbeatHost());
    first.Write(QByteArray::fromStdString(Heartbeat(1, "m", "")));
    second.Write(QByteArray::fromStdString(Heartbeat(1, "m", "")));
    EXPECT_EQ(first.Read(11), R"({"reply":1})");
    // Only the second server runs with the switch, so reply 3 against reply 1 proves which of the
    // two answered.
    EXPECT_EQ(second.Read(11), R"({"reply":3})");

    const QString config = TestEnvironment::MakeFolder(QStringLiteral("heartbeat-host")) + "/mirolan.cfg";
    ASSERT_TRUE(elsewhere.WriteClientConfig(config));
    QFile written(config);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\"127.0.72.2\""));
}

// A channel whose every place is taken by connections without a member's
// session (from many addresses, say; one address alone keeps only a few):
// a member's new connection takes the oldest one's place and is answered.
TEST(DevServerHeartbeat, AFullChannelMakesRoomForAMember)
{
    DevStore store;
    store.Open(
        (TestEnvironment::MakeFolder(QStringLiteral("heartbeat-full")) + "/store.sqlite").toStdString());
    AccountRow member;
    member.uuid = "member-uuid";
    store.AddAccount(member);
    store.AddSession("member-session", member.uuid, "PC", "device", 0);
    // Declared before the server, which is given its address, and so destroyed after it.
    LessonAttendance attendance;
    HeartbeatLimits limits;
    limits.strangers = 16;
    // All connections here come from one address, so the limit for an address has to be raised to
    // the full number; a lower one would stop the strangers before the channel is full.
    limits.per_address = limits.strangers;
    HeartbeatServer server(store, false, &attendance, limits);
    const int port = server.Bind(0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server.Start());
    // Channel holds a socket, which can be neither copied nor moved, hence the pointers. Keeping
    // them here also keeps the connections open.
    std::vector<std::unique_ptr<Channel>> strangers;
    for (std::size_t i = 0; i < limits.strangers; ++i) {
        strangers.push_back(std::make_unique<Channel>(port));
        // A heartbeat of no session: answered, but no member's.
        strangers.back()->Write(QByteArray::fromStdString(Heartbeat(1, "m", "no-session")));
        // Each stranger is answered before the next connects, so all sixteen hold a place and the
        // first is surely the oldest.
        ASSERT_EQ(strangers.back()->Read(11), R"({"reply":1})") << i;
    }
    // The seventeenth connection. The place is made for it by closing the oldest stranger, which
    // the check on the front of the list confirms.
    Channel channel(port);
    channel.Write(QByteArray::fromStdString(Heartbeat(2, "m", "member-session")));
    EXPECT_EQ(channel.Read(11), R"({"reply":1})");
    EXPECT_TRUE(strangers.front()->ClosedByPeer()) << "the oldest made room";
    // The member's channel is seen by whoever asks whether it is online.
    attendance.Entered("course", member.uuid);
    EXPECT_TRUE(attendance.InLesson("course", member.uuid));
    server.Stop();
    // The member was never marked as having left; being in a lesson also needs a live channel, and
    // stopping the server ends it.
    EXPECT_FALSE(attendance.InLesson("course", member.uuid));
}

// Parses command lines only and starts no server. The rows cover both ends of the port range, 0
// and 65535, a value just outside each, and the defaults of port 30000 and 127.0.0.1.
TEST(DevServerHeartbeat, OptionsTakeThePortTheAddressAndTheSwitch)
{
    const struct {
        QStringList arguments;
        bool valid;
        int port;
        bool elsewhere;
        // The default spares rows that do not set an address from repeating it. In rows that are
        // not valid the remaining fields are fillers, as the loop moves on before comparing them.
        std::string host = "127.0.0.1";
    } cases[] = {
        {{}, true, 30000, false},
        {{"--heartbeat-port", "0"}, true, 0, false},
        {{"--heartbeat-port", "65535", "--heartbeat-elsewhere"}, true, 65535, true},
        {{"--heartbeat-elsewhere"}, true, 30000, true},
        {{"--heartbeat-host", "127.4.5.6"}, true, 30000, false, "127.4.5.6"},
        {{"--heartbeat-port", "65536"}, false, 0, false},
        {{"--heartbeat-port", "-1"}, false, 0, false},
        {{"--heartbeat-port", "x"}, false, 0, false},
        // Any IPv4 address, a network's for a lesson between networks.
        {{"--heartbeat-host", "10.0.0.1"}, true, 30000, false, "10.0.0.1"},
        {{"--heartbeat-host", "0.0.0.0"}, true, 30000, false, "0.0.0.0"},
        {{"--heartbeat-host", "localhost"}, false, 0, false},
        {{"--heartbeat-host", ""}, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ServerOptions options;
        std::string message;
        const bool valid = ParseServing(c.arguments, options, message);
        EXPECT_EQ(valid, c.valid) << message;
        if (!c.valid) {
            // A refusal has to name a heartbeat option, so it cannot come from some other part of
            // the command line.
            EXPECT_NE(message.find("--heartbeat-"), std::string::npos) << message;
            continue;
        }
        EXPECT_EQ(options.heartbeat_port, c.port);
        EXPECT_EQ(options.heartbeat_elsewhere, c.elsewhere);
        EXPECT_EQ(options.heartbeat_host, c.host);
    }
}

}  // namespace
}  // namespace velqo::test
