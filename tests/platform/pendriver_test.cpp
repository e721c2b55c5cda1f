// The pen receiver library: the script a scripted receiver reads, the
// scripted receiver delivering from a pipe or a file, and the HID receiver
// finding no receiver it was not configured for.
#include "platform/pendriver/hid_pen_receiver.h"
#include "platform/pendriver/pen_receiver_library.h"
#include "platform/pendriver/pen_script.h"
#include "platform/pendriver/scripted_pen_receiver.h"
#include "tests/support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<unsigned char>;

// Fills a packet with zeros up to the full packet size, as the script's "packet" and "sample"
// lines do, so a case needs to name only its leading bytes. "raw" lines are compared without it.
Bytes Padded(Bytes head)
{
    head.resize(kPenPacketSize, 0);
    return head;
}

TEST(PenScriptTest, ReadsEveryKindOfLine)
{
    struct Case {
        std::string line;
        PenScriptStep::Kind kind;
        Bytes bytes;
        int milliseconds;
    };
    // A sample line becomes its first byte, a zero, then three 16-bit values with the low byte
    // first: 14335 is 0x37ff and gives ff 37, and 258 is 0x0102 and gives 02 01. Numbers may be
    // decimal or hex, so 0x29 is byte 41. A raw line keeps its own length.
    const std::vector<Case> cases = {
        {"", PenScriptStep::Kind::kNothing, {}, 0},
        {"   # the pad connects", PenScriptStep::Kind::kNothing, {}, 0},
        {"packet 36 0 1 1", PenScriptStep::Kind::kPacket, Padded({36, 0, 1, 1}), 0},
        {"packet 0x29 0 0x04", PenScriptStep::Kind::kPacket, Padded({41, 0, 4}), 0},
        {"raw 24 0 17", PenScriptStep::Kind::kPacket, {24, 0, 17}, 0},
        {"sample 24 0x11 14335 8191", PenScriptStep::Kind::kPacket,
         Padded({24, 0, 0x11, 0, 0xff, 0x37, 0xff, 0x1f}), 0},
        {"sample 32 0x1011 1 258 1", PenScriptStep::Kind::kPacket,
         Padded({32, 0, 0x11, 0x10, 1, 0, 2, 1, 1, 0}), 0},
        {"closed", PenScriptStep::Kind::kClosed, {}, 0},
        {"sleep 25", PenScriptStep::Kind::kSleep, {}, 25},
    };
    for (const Case& c : cases) {
        PenScriptStep step;
        std::string error;
        ASSERT_TRUE(ParsePenScriptLine(c.line, &step, &error)) << c.line << ": " << error;
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(step.bytes, c.bytes) << c.line;
        EXPECT_EQ(step.milliseconds, c.milliseconds) << c.line;
    }
}

TEST(PenScriptTest, RefusesMalformedLines)
{
    // Besides missing, surplus and unreadable words, the lines step just over what fits: 256 for a
    // byte, 65536 for 16 bits, and 60001 for a sleep, where 60000 is still used further down.
    const std::vector<std::string> lines = {
        "packet",
        "packet 256",
        "packet -1",
        "packet 12x",
        "packet 0x",
        "raw",
        "sample 24 17 1",
        "sample 300 0 1 1",
        "sample 24 0 65536 1",
        "closed now",
        "sleep",
        "sleep 1 2",
        "sleep 60001",
        "jump 3",
        "packet 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
        "33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60 61 62 63",
    };
    for (const std::string& line : lines) {
        PenScriptStep step;
        std::string error;
        EXPECT_FALSE(ParsePenScriptLine(line, &step, &error)) << line;
        // A refusal has to explain itself as well as return false.
        EXPECT_FALSE(error.empty()) << line;
    }
}

// Collects what the receiver hands to its packet callback.
struct PacketSink {
    // A static function, as the receiver takes a plain callback and a context pointer, which here
    // is the sink. The bytes are copied within the call, so the sink does not depend on the
    // receiver's buffer afterwards.
    static void Receive(const unsigned char* packet, int length, void* context)
    {
        auto* sink = static_cast<PacketSink*>(context);
        std::lock_guard<std::mutex> lock(sink->mutex);
        sink->packets.emplace_back(packet, packet + length);
    }
    // Returns a copy made under the lock, so a test can look through it while more packets arrive.
    std::vector<Bytes> Packets()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }
    std::mutex mutex;
    std::vector<Bytes> packets;
};

// A scripted receiver reading from a pipe, with the test holding the writing end and feeding it
// lines while it runs.
class ScriptedPipe {
public:
    ScriptedPipe()
    {
        EXPECT_EQ(::pipe(ends_), 0);
        // The reading end is handed to the receiver; this class closes only the writing end.
        receiver_ = std::make_unique<ScriptedPenReceiver>(ends_[0], true);
    }
    ~ScriptedPipe()
    {
        // The receiver goes first, while the pipe still has its writer, so it does not meet the
        // end of its input during shutdown.
        receiver_.reset();
        ::close(ends_[1]);
    }
    void Write(const std::string& text)
    {
        // The scripts are far smaller than a pipe's buffer, so one write is expected to take the
        // whole text.
        ASSERT_EQ(::write(ends_[1], text.data(), text.size()), ssize_t(text.size()));
    }
    ScriptedPenReceiver& receiver() { return *receiver_; }

private:
    int ends_[2] = {-1, -1};
    std::unique_ptr<ScriptedPenReceiver> receiver_;
};

TEST(ScriptedPenReceiverTest, DeliversWhileStartedAndRecordsTheCalls)
{
    ScriptedPipe pipe;
    PacketSink sink;
    // Written before Open: the lines wait in the pipe until Start.
    pipe.Write("packet 36 0 1 1\n# comment\nbogus line\nraw 1 2 3\n");
    EXPECT_EQ(pipe.receiver().GetReceiverCount(), 1);
    PenReceiverInfo info{};
    EXPECT_TRUE(pipe.receiver().GetReceiverInfo(0, &info));
    EXPECT_FALSE(pipe.receiver().GetReceiverInfo(1, &info));
    pipe.receiver().Open(10, &PacketSink::Receive, &sink);
    EXPECT_TRUE(pipe.receiver().IsOpen());
    // The condition never holds, so this simply lets 30 ms pass in which a packet could wrongly
    // arrive.
    test::WaitUntil([&] { return false; }, 30);
    EXPECT_TRUE(sink.Packets().empty()) << "nothing flows before Start";

    pipe.receiver().Start();
    // Four lines give two packets: the comment yields nothing and the bogus line ends up among the
    // script errors without stopping the reading.
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 2; }));
    EXPECT_EQ(sink.Packets()[0], Padded({36, 0, 1, 1}));
    EXPECT_EQ(sink.Packets()[1], Bytes({1, 2, 3}));
    // The raw line stands after the bogus one, so once its packet has arrived the error has been
    // recorded.
    ASSERT_EQ(pipe.receiver().ScriptErrors().size(), 1u);
    EXPECT_THAT(pipe.receiver().ScriptErrors()[0], ::testing::StartsWith("bogus line: "));

    // "closed" makes the receiver report itself not open, yet the packet after it is still
    // delivered. Waiting for that packet ensures that "closed" has been handled before IsOpen is
    // checked.
    pipe.Write("closed\npacket 20\n");
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 3; }));
    EXPECT_FALSE(pipe.receiver().IsOpen());

    pipe.receiver().SendReceiverCommand(11);
    pipe.receiver().SendPadCommand(0);
    pipe.receiver().SetTargetSize(1366, 760);
    // Opening without a callback detaches the sink, and the log below records it as "detach 10"
    // and not as another open.
    pipe.receiver().Open(10, nullptr, nullptr);
    pipe.receiver().Close();
    // The calls are logged in order with their arguments, the refused "info 1" included; IsOpen
    // and ScriptErrors leave no entry.
    EXPECT_THAT(pipe.receiver().Calls(),
                ElementsAre("count", "info 0", "info 1", "open 10", "start", "command 11", "pad 0",
                            "target 1366 760", "detach 10", "close"));
    EXPECT_EQ(pipe.receiver().DeliveredPackets(), 3);
}

TEST(ScriptedPenReceiverTest, DetachedOrClosedDeliversNothingAndRestartGoesOn)
{
    ScriptedPipe pipe;
    PacketSink sink;
    pipe.receiver().Open(10, &PacketSink::Receive, &sink);
    pipe.receiver().Start();
    pipe.Write("packet 1\n");
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 1; }));

    // A pause in the script ends at once when the receiver closes.
    pipe.Write("packet 2\nsleep 60000\n");
    // Packet 2 stands right before the sleep, so its arrival means that the receiver has come up
    // to the pause.
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 2; }));
    QElapsedTimer closing;
    closing.start();
    pipe.receiver().Close();
    // Well below the 60 seconds of the pause, with room for a slow machine.
    EXPECT_LT(closing.elapsed(), 5000);
    EXPECT_FALSE(pipe.receiver().IsOpen());

    pipe.receiver().Open(10, &PacketSink::Receive, &sink);
    pipe.receiver().Start();
    pipe.Write("packet 3\n");
    // After reopening, reading goes on behind the interrupted sleep: the rest of the pause is not
    // waited out and packet 2 is not delivered again.
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 3; }));
    EXPECT_EQ(sink.Packets()[1][0], 2);
    EXPECT_EQ(sink.Packets()[2][0], 3);

    // Detaches while the receiver is still started, so packet 4 has no callback to go to.
    pipe.receiver().Open(10, nullptr, nullptr);
    pipe.Write("packet 4\n");
    test::WaitUntil([&] { return false; }, 50);
    EXPECT_EQ(sink.Packets().size(), 3u);
}

TEST(ScriptedPenReceiverTest, ReadsAFileAndAFifo)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("script.txt").toStdString();
    // The unnamed stream is closed at the end of the statement, so the script is on disk before
    // the receiver opens it.
    std::ofstream(file) << "packet 38\npacket 41 0 4";  // the last line lacks its line break
    auto from_file = ScriptedPenReceiver::FromPath(file);
    ASSERT_TRUE(from_file);
    PacketSink sink;
    from_file->Open(10, &PacketSink::Receive, &sink);
    from_file->Start();
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 2; }));
    EXPECT_EQ(sink.Packets()[1], Padded({41, 0, 4}));

    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO has no writer yet, and a plain blocking open for reading would wait for one;
    // FromPath has to return all the same.
    auto from_fifo = ScriptedPenReceiver::FromPath(fifo);
    ASSERT_TRUE(from_fifo);
    PacketSink fifo_sink;
    from_fifo->Open(10, &PacketSink::Receive, &fifo_sink);
    from_fifo->Start();
    // Writers come and go; the receiver keeps reading.
    for (int writer = 0; writer < 2; ++writer) {
        // Each round opens, writes and closes the FIFO, so the receiver sees its only writer leave
        // before the next one comes. The packets are 36 and then 37.
        std::ofstream(fifo) << "packet " << 36 + writer << "\n";
        ASSERT_TRUE(test::WaitUntil([&] { return fifo_sink.Packets().size() == size_t(writer + 1); }));
    }
    from_fifo->Close();

    EXPECT_FALSE(ScriptedPenReceiver::FromPath(dir.filePath("missing").toStdString()));
}

TEST(PenReceiverLibraryTest, ReplacementAndScriptFromTheEnvironment)
{
    ScriptedPipe pipe;
    SetPenReceiverLibrary(&pipe.receiver());
    EXPECT_EQ(GetPenReceiverLibrary(), &pipe.receiver());
    // Null ends the replacement. The pointer leads to a receiver local to this test, so it must be
    // withdrawn before the pipe is destroyed.
    SetPenReceiverLibrary(nullptr);
    EXPECT_NE(GetPenReceiverLibrary(), &pipe.receiver());

    QTemporaryDir dir;
    const std::string script = dir.filePath("pen.txt").toStdString();
    std::ofstream(script) << "packet 38\n";
    ::setenv("MIROLAN_PEN_SCRIPT", script.c_str(), 1);
    // The variable is read when the library is created, so each creation below follows its current
    // value.
    auto scripted = CreateDefaultPenReceiverLibrary();
    ASSERT_TRUE(dynamic_cast<ScriptedPenReceiver*>(scripted.get()));
    PacketSink sink;
    scripted->Open(10, &PacketSink::Receive, &sink);
    scripted->Start();
    ASSERT_TRUE(test::WaitUntil([&] { return sink.Packets().size() == 1; }));
    // The sink is declared after the receiver and would be destroyed before it, so the receiver is
    // ended here while its callback still has somewhere to write.
    scripted.reset();

    // A script that cannot be opened leaves the USB receiver in place.
    ::setenv("MIROLAN_PEN_SCRIPT", dir.filePath("missing").toUtf8().constData(), 1);
    EXPECT_TRUE(dynamic_cast<HidPenReceiver*>(CreateDefaultPenReceiverLibrary().get()));
    ::unsetenv("MIROLAN_PEN_SCRIPT");
    EXPECT_TRUE(dynamic_cast<HidPenReceiver*>(CreateDefaultPenReceiverLibrary().get()));
}

TEST(HidPenReceiverTest, FindsNoReceiverItWasNotConfiguredFor)
{
    struct Ids {
        std::uint16_t vendor;
        std::uint16_t product;
    };
    // Unconfigured, and ids no device on this machine carries.
    for (const Ids ids : {Ids{0, 0}, Ids{0xfffe, 0xfffd}}) {
        HidPenReceiver receiver(ids.vendor, ids.product);
        EXPECT_EQ(receiver.GetReceiverCount(), 0);
        PenReceiverInfo info{};
        EXPECT_FALSE(receiver.GetReceiverInfo(0, &info));
        PacketSink sink;
        // With no device found, every call still has to be harmless: Open and Start leave it not
        // open, the command goes nowhere, and Close has nothing to undo.
        receiver.Open(10, &PacketSink::Receive, &sink);
        receiver.Start();
        EXPECT_FALSE(receiver.IsOpen());
        receiver.SendReceiverCommand(9);
        receiver.Close();
        EXPECT_TRUE(sink.Packets().empty());
    }
}

TEST(HidPenReceiverTest, IdsComeFromTheEnvironment)
{
    struct Case {
        const char* vid;
        const char* pid;
        std::uint16_t vendor;
        std::uint16_t product;
    };
    // The ids are read as hex, with or without 0x. 12345 and 10000 would fit in 16 bits as decimal
    // numbers but not as hex, so they give 0, as do empty and unreadable text.
    const std::vector<Case> cases = {
        {"1a2b", "0x00C4", 0x1a2b, 0x00c4},
        {"", "12345", 0, 0},
        {"xyz", "10000", 0, 0},
    };
    for (const Case& c : cases) {
        ::setenv("MIROLAN_PEN_VID", c.vid, 1);
        ::setenv("MIROLAN_PEN_PID", c.pid, 1);
        // Starting from 1 shows that a rejected id is really written as 0 and not just left alone.
        std::uint16_t vendor = 1;
        std::uint16_t product = 1;
        HidPenReceiver::IdsFromEnvironment(&vendor, &product);
        EXPECT_EQ(vendor, c.vendor) << c.vid;
        EXPECT_EQ(product, c.product) << c.pid;
    }
    ::unsetenv("MIROLAN_PEN_VID");
    ::unsetenv("MIROLAN_PEN_PID");
}

}  // namespace
}  // namespace velqo
