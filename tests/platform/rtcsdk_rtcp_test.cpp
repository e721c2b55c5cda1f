// Receiver reports: their wire form, and how a media channel tells them from
// RTP on its one socket.
#include "platform/rtcsdk/media_channel.h"
#include "platform/rtcsdk/rtcp_report.h"
#include "tests/platform/rtp_test_packets.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;

// Checks receiver reports first as bytes in memory, then as traffic between two media channels.
// TwoBlocks supplies a report that is built, parsed back field by field, and spoiled in one way at
// a time to see each variant refused. The channel fixture opens two loopback channels, makes each
// a member of the other and counts the packets handed to their receivers. Its test sends RTP with
// a gap, turns what arrived into a report, and reads that report back at the sending end.
ReceiverReport TwoBlocks()
{
    ReceiverReport report;
    report.reporter = 0xA1B2C3D4;
    ReportBlock first;
    first.source = 0x11223344;
    first.fraction_lost = 77;
    first.cumulative_lost = 123456;
    first.highest_sequence = 0x0001FFF0;
    first.jitter = 4500;
    ReportBlock second;
    second.source = 0x55667788;
    second.fraction_lost = 0;
    second.cumulative_lost = -3;  // repeated packets
    second.highest_sequence = 42;
    second.jitter = 0xFFFFFFFF;
    second.last_report = 9;
    second.delay = 10;
    report.blocks = {first, second};
    return report;
}

TEST(ReceiverReport, RoundTripsAndRefusesWhatIsNotOneWholeReport)
{
    const std::vector<uint8_t> good = rtcp::Build(TwoBlocks());
    ASSERT_EQ(good.size(), 8u + 2 * 24);
    EXPECT_EQ(good[0], 0x82);  // version 2, two blocks
    EXPECT_EQ(good[1], 201);
    // The length field counts 32-bit words less one: 56 bytes give 56 / 4 - 1 = 13, which fits in
    // the low byte alone.
    EXPECT_EQ(good[3], good.size() / 4 - 1);

    const auto parsed = rtcp::Parse(good.data(), good.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->reporter, 0xA1B2C3D4u);
    ASSERT_EQ(parsed->blocks.size(), 2u);
    const ReportBlock& first = parsed->blocks[0];
    EXPECT_EQ(first.source, 0x11223344u);
    EXPECT_EQ(first.fraction_lost, 77);
    // The fraction is in 256ths: 77 * 100 / 256 is just over 30.
    EXPECT_EQ(first.LostPercent(), 30);
    EXPECT_EQ(first.cumulative_lost, 123456);
    EXPECT_EQ(first.highest_sequence, 0x0001FFF0u);
    EXPECT_EQ(first.jitter, 4500u);
    const ReportBlock& second = parsed->blocks[1];
    // A negative count must keep its sign through the 24-bit field; read back as unsigned it would
    // be a huge loss.
    EXPECT_EQ(second.cumulative_lost, -3);
    EXPECT_EQ(second.jitter, 0xFFFFFFFFu);
    EXPECT_EQ(second.last_report, 9u);
    EXPECT_EQ(second.delay, 10u);

    // The lost count has 24 bits: more is written as the most it holds.
    ReceiverReport huge;
    huge.blocks.resize(1);
    huge.blocks[0].cumulative_lost = 50000000;
    const std::vector<uint8_t> clamped = rtcp::Build(huge);
    // 0x7FFFFF is 8388607, the largest signed 24-bit value. Merely cutting 50000000 to 24 bits
    // would give another number.
    EXPECT_EQ(rtcp::Parse(clamped.data(), clamped.size())->blocks[0].cumulative_lost, 0x7FFFFF);
    // A report without blocks is whole.
    const std::vector<uint8_t> empty = rtcp::Build(ReceiverReport{});
    ASSERT_TRUE(rtcp::Parse(empty.data(), empty.size()));
    EXPECT_TRUE(rtcp::Parse(empty.data(), empty.size())->blocks.empty());

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each entry breaks one thing in the 56-byte report. Three counted blocks, for instance, would
    // need 8 + 3 * 24 = 80 bytes, and one added to the length field claims 60.
    const std::vector<Case> cases{
        {"cut in a block", [](auto& p) { p.resize(p.size() - 4); }},
        {"only the header's start", [](auto& p) { p.resize(7); }},
        {"one byte", [](auto& p) { p.resize(1); }},
        {"nothing", [](auto& p) { p.clear(); }},
        {"version 1", [](auto& p) { p[0] = (p[0] & 0x3F) | 0x40; }},
        {"padded", [](auto& p) { p[0] |= 0x20; }},
        {"a sender report", [](auto& p) { p[1] = 200; }},
        {"more blocks counted than it holds", [](auto& p) { p[0] = 0x80 | 3; }},
        {"most blocks counted", [](auto& p) { p[0] = 0x80 | 31; }},
        {"longer than the datagram", [](auto& p) { p[3] += 1; }},
        {"length beyond all reason", [](auto& p) { p[2] = 0xFF, p[3] = 0xFF; }},
        {"datagram longer than the report", [](auto& p) { p.insert(p.end(), 4, 0); }},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so one case's damage doesn't carry into the next.
        std::vector<uint8_t> packet = good;
        c.spoil(packet);
        // A copy of exactly its size, so reading past it shows under the
        // sanitizers.
        const std::vector<uint8_t> exact(packet.begin(), packet.end());
        EXPECT_FALSE(rtcp::Parse(exact.data(), exact.size())) << c.name;
    }
}

TEST(ReceiverReport, IsToldFromRtpByItsSecondByte)
{
    struct Case {
        std::vector<uint8_t> packet;
        bool rtcp;
    };
    // The marker bit shares the second byte with the payload type, so marked video reads 97 + 128
    // = 225, still outside the RTCP range. 199 and 205 sit just beyond its two ends, and a single
    // byte has no type to look at.
    const std::vector<Case> cases{
        {{0x80, 96}, false},         // audio
        {{0x80, 97 | 0x80}, false},  // video, marked
        {{0x80, 200}, true},        {{0x81, 201}, true},  {{0x80, 204}, true},
        {{0x80, 205}, false},       {{0x80, 199}, false}, {{0x80}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtcp::IsRtcp(c.packet.data(), c.packet.size()), c.rtcp) << int(c.packet.back());
}

// Counts what a member's receiver is given.
class CountingReceiver : public MediaReceiver {
public:
    // The count is borrowed: the receiver writes through the pointer and never frees it.
    explicit CountingReceiver(std::atomic<int>* count) : count_(count) {}
    void Push(const uint8_t*, size_t) override { ++*count_; }

private:
    std::atomic<int>* count_;
};

// Sender (uid 1) and receiver (uid 2) of one stream on loopback.
class ReportingChannelsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSource = 0x5150;

    void SetUp() override
    {
        std::string error;
        // Port 0 lets the system pick a free one. Both channels must be open before SetMember,
        // since each is given the other's actual address from Local().
        ASSERT_TRUE(sender_.Open("127.0.0.1", 0, &error)) << error;
        ASSERT_TRUE(receiver_.Open("127.0.0.1", 0, &error)) << error;
        sender_.SetMember(2, receiver_.Local(), std::make_unique<CountingReceiver>(&at_sender_));
        receiver_.SetMember(1, sender_.Local(), std::make_unique<CountingReceiver>(&at_receiver_));
    }

    MediaChannel sender_{90000};
    MediaChannel receiver_{90000};
    std::atomic<int> at_sender_{0};
    std::atomic<int> at_receiver_{0};
};

TEST_F(ReportingChannelsTest, ReportsReachTheSenderAndNeverItsPlayers)
{
    // Taken before anything is sent, so the report that follows falls after it.
    const auto start = MediaChannel::Clock::now();
    for (uint16_t sequence : {10, 11, 13, 14}) {  // 12 is lost
        const std::vector<uint8_t> packet = Rtp(sequence, kSource);
        sender_.Send(packet.data(), packet.size());
    }
    // All four must be in before the receptions are taken, or a packet still on its way would
    // change the loss figures.
    ASSERT_TRUE(WaitUntil([&] { return at_receiver_ == 4; }));
    receiver_.SendReports(2, receiver_.TakeReceptions());
    ASSERT_TRUE(WaitUntil([&] { return !sender_.ReportsSince(start).empty(); }));
    const ReportBlock block = sender_.ReportsSince(start).at(2);
    EXPECT_EQ(block.source, kSource);
    // Sequences 10 to 14 make five expected and four received: one lost in five, 256 / 5 = 51 in
    // whole numbers.
    EXPECT_EQ(block.fraction_lost, 256 / 5);
    EXPECT_EQ(block.cumulative_lost, 1);
    EXPECT_EQ(block.highest_sequence, 14u);
    // The report was neither played nor counted as RTP.
    EXPECT_EQ(at_sender_, 0);
    EXPECT_EQ(sender_.TakeReceptions().at(2).expected, 0u);
    // A time still ahead leaves out the report already held, so the filter goes by time.
    EXPECT_TRUE(sender_.ReportsSince(MediaChannel::Clock::now() + std::chrono::seconds(1)).empty());

    // Reports on another stream, malformed ones and ones from strangers
    // change nothing; the stranger's is counted as dropped.
    MediaSocket stranger;
    std::string error;
    ASSERT_TRUE(stranger.Open(
        "127.0.0.1", 0, [](const MediaEndpoint&, const uint8_t*, size_t) {}, &error));
    // Later than the first report, so only reports arriving from here on can end the wait below.
    const auto later = MediaChannel::Clock::now();
    ReceiverReport report;
    report.blocks.resize(1);
    report.blocks[0].source = kSource;
    report.blocks[0].fraction_lost = 200;
    const std::vector<uint8_t> from_stranger = rtcp::Build(report);
    stranger.SendTo(sender_.Local(), from_stranger.data(), from_stranger.size());
    // Waiting here settles the count at one; the final check then shows that the member's own bad
    // reports don't add to it.
    ASSERT_TRUE(WaitUntil([&] { return sender_.Dropped() == 1; }));
    report.blocks[0].source = kSource + 1;
    const std::vector<uint8_t> other_stream = rtcp::Build(report);
    report.blocks[0].source = kSource;
    // One byte short, so its length field claims more than the datagram holds.
    std::vector<uint8_t> cut = rtcp::Build(report);
    cut.resize(cut.size() - 1);
    // From the receiver's address (Send goes to its one member, the sender).
    receiver_.Send(other_stream.data(), other_stream.size());
    receiver_.Send(cut.data(), cut.size());
    // A whole one after them shows they were all read.
    report.blocks[0].fraction_lost = 3;
    const std::vector<uint8_t> whole = rtcp::Build(report);
    receiver_.Send(whole.data(), whole.size());
    ASSERT_TRUE(WaitUntil([&] { return !sender_.ReportsSince(later).empty(); }));
    // The three refused reports all carried 200, so reading 3 shows that none of them was kept.
    // The reporter field was never set here, yet the entry is found under member 2.
    EXPECT_EQ(sender_.ReportsSince(later).at(2).fraction_lost, 3);
    EXPECT_EQ(at_sender_, 0);
    EXPECT_EQ(sender_.Dropped(), 1u);
}

}  // namespace
}  // namespace velqo::test
