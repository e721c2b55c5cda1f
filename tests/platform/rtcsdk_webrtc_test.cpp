// Two members' media links through GStreamer's webrtcbin on loopback: what
// one side's encoders make arrives at the other byte for byte (after
// DTLS-SRTP) but for the source its description names, both ways, over a
// direct path or only through a TURN relay; a key frame asked for reaches
// the sender; a video that pauses and comes back slower arrives whole. And
// a link's input carrying one source however the packets' own source
// changes.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/link_input.h"
#include "platform/rtcsdk/rtp_header.h"
#include "platform/rtcsdk/stream_time.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/webrtc_link.h"
#include "tests/support/ice_host_address.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

namespace velqo::test {
namespace {

// The engine reaches a relay over UDP unless its address names a transport;
// libnice reaches a relay on loopback from the machine's own address over
// TCP only.
constexpr char kLoopbackRelayTransport[] = "?transport=tcp";

using rtcsdk::GstPipeline;
using rtcsdk::IceServers;
using rtcsdk::LinkInput;
using rtcsdk::WebRtcLink;

// A packet with its source left out: a link sends ours as the source its
// description names.
std::vector<uint8_t> WithoutSource(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> packet(data, data + size);
    if (size >= 12)
        std::fill(packet.begin() + 8, packet.begin() + 12, 0);
    return packet;
}

// What one side received, by kind: every packet's bytes; and how far the
// time the link gave a packet lay from when it came.
class Received {
public:
    using Clock = std::chrono::steady_clock;

    void Add(const std::string& kind, const uint8_t* data, size_t size, Clock::time_point timed_at)
    {
        const Clock::duration off = Clock::now() - timed_at;
        std::lock_guard<std::mutex> lock(mutex_);
        packets_[kind].insert(WithoutSource(data, size));
        if (size >= 12)
            sources_[kind].insert(rtcsdk::rtp_header::Source(data));
        farthest_ = std::max(farthest_, off < Clock::duration::zero() ? -off : off);
    }
    Clock::duration Farthest() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return farthest_;
    }
    size_t Count(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packets_.find(kind);
        return it == packets_.end() ? 0 : it->second.size();
    }
    bool Has(const std::string& kind, const std::vector<uint8_t>& packet) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packets_.find(kind);
        return it != packets_.end() && it->second.count(packet) > 0;
    }
    std::set<uint32_t> SourcesOf(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sources_.find(kind);
        return it == sources_.end() ? std::set<uint32_t>() : it->second;
    }
    std::set<std::vector<uint8_t>> Of(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packets_.find(kind);
        return it == packets_.end() ? std::set<std::vector<uint8_t>>() : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::vector<uint8_t>>> packets_;
    std::map<std::string, std::set<uint32_t>> sources_;
    Clock::duration farthest_{};
};

// A test source's RTP of one kind, fed into a link (and kept, to compare).
class Source {
public:
    bool Start(const std::string& kind, WebRtcLink* link, std::string* error)
    {
        const std::string text =
            kind == "video"
                ? "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=320,height=240,framerate=15/1 ! " +
                      rtcsdk::video_rtp::EncoderText() + " ! appsink name=rtp sync=false"
                : "audiotestsrc is-live=true wave=sine freq=440 ! audio/x-raw,rate=48000,channels=1 ! " +
                      rtcsdk::audio_rtp::EncoderText() + " ! appsink name=rtp sync=false";
        if (!pipeline_.Build(text, nullptr, error))
            return false;
        pipeline_.ForwardPackets("rtp", [this, kind, link](const uint8_t* data, size_t size) {
            link->Send(kind, data, size);
            std::lock_guard<std::mutex> lock(mutex_);
            if (link->Connected())
                sent_.push_back(WithoutSource(data, size));
        });
        return pipeline_.Play(error);
    }
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    void Stop() { pipeline_.Stop(); }

private:
    GstPipeline pipeline_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> sent_;
};

struct Side {
    WebRtcLink link;
    Received received;
    Source video;
    Source audio;
    std::vector<std::string> messages;  // what it sent the other
    std::mutex mutex;
    std::atomic<int> key_frames_asked{0};  // by the other, for our video
};

// Two sides linked to each other. Each link's threads hand packets to its
// side's records and messages to the other's link until it stops: both stop
// (their sources first) before either side goes.
struct Sides {
    Side a;
    Side b;
    ~Sides()
    {
        for (Side* side : {&a, &b}) {
            side->video.Stop();
            side->audio.Stop();
        }
        a.link.Stop();
        b.link.Stop();
    }
};

// Starts both links, each one's messages handed straight to the other.
void Link(Side& a, Side& b, const IceServers& servers)
{
    std::string error;
    auto start = [&](Side& self, Side& other, bool offerer) {
        self.link.OnKeyFrameAsked([&self] { ++self.key_frames_asked; });
        ASSERT_TRUE(self.link.Start(
            offerer, servers,
            [&self, &other](const std::string& message) {
                {
                    std::lock_guard<std::mutex> lock(self.mutex);
                    self.messages.push_back(message);
                }
                other.link.Receive(message);
            },
            [&self](const std::string& kind, const uint8_t* data, size_t size,
                    std::chrono::steady_clock::time_point timed_at) {
                self.received.Add(kind, data, size, timed_at);
            },
            nullptr, &error))
            << error;
    };
    start(b, a, false);
    start(a, b, true);
    ASSERT_TRUE(WaitUntil([&] { return a.link.Connected() && b.link.Connected(); }, 15000));
}

// Linked, each side sending its encoders' video and sound.
void Connect(Side& a, Side& b, const IceServers& servers)
{
    ASSERT_NO_FATAL_FAILURE(Link(a, b, servers));
    std::string error;
    for (Side* side : {&a, &b}) {
        ASSERT_TRUE(side->video.Start("video", &side->link, &error)) << error;
        ASSERT_TRUE(side->audio.Start("audio", &side->link, &error)) << error;
    }
}

// Most of what was sent arrived unchanged (a packet sent at the very end
// may still be on its way).
void ExpectArrived(const Source& source, const Received& received, const std::string& kind)
{
    const auto sent = source.Sent();
    ASSERT_GT(sent.size(), 10u) << kind;
    size_t arrived = 0;
    const auto packets = received.Of(kind);
    for (const auto& packet : sent)
        arrived += packets.count(packet);
    EXPECT_GT(arrived, sent.size() * 9 / 10) << kind << ": " << arrived << " of " << sent.size();
}

void ExchangeMedia(Side& a, Side& b)
{
    ASSERT_TRUE(WaitUntil(
        [&] {
            return a.received.Count("video") > 30 && b.received.Count("video") > 30 &&
                   a.received.Count("audio") > 50 && b.received.Count("audio") > 50;
        },
        15000))
        << a.received.Count("video") << " " << b.received.Count("video") << " " << a.received.Count("audio")
        << " " << b.received.Count("audio");
    for (Side* side : {&a, &b}) {
        side->video.Stop();
        side->audio.Stop();
    }
    QThread::msleep(300);
    ExpectArrived(a.video, b.received, "video");
    ExpectArrived(b.video, a.received, "video");
    ExpectArrived(a.audio, b.received, "audio");
    ExpectArrived(b.audio, a.received, "audio");
    // The jitter buffer's time for a packet is about when it came (a busy
    // machine may hold a thread back a while), not off by a clock's base.
    for (Side* side : {&a, &b})
        EXPECT_LT(side->received.Farthest(), std::chrono::seconds(1));
}

bool SentCandidateOfType(Side& side, const std::string& type)
{
    std::lock_guard<std::mutex> lock(side.mutex);
    for (const std::string& text : side.messages)
        if (text.find("\"candidate\"") != std::string::npos && text.find(" typ " + type) != std::string::npos)
            return true;
    return false;
}

TEST(WebRtcLink, MediaCrossesEncryptedBothWays)
{
    if (!HasIceHostAddress())
        GTEST_SKIP() << kNoIceHostAddress;
    Sides sides;
    Side& a = sides.a;
    Side& b = sides.b;
    Connect(a, b, IceServers{});
    ExchangeMedia(a, b);
    std::lock_guard<std::mutex> lock(a.mutex);
    ASSERT_FALSE(a.messages.empty());
    EXPECT_NE(a.messages.front().find("\"type\":\"offer\""), std::string::npos);
    EXPECT_NE(a.messages.front().find("UDP/TLS/RTP/SAVPF"), std::string::npos);  // DTLS-SRTP
    EXPECT_NE(a.messages.front().find("OPUS/48000/2"), std::string::npos);
    EXPECT_NE(a.messages.front().find("VP8/90000"), std::string::npos) << a.messages.front();
    // Each stream arrives as the one source the sender's description names
    // for its kind (the peer's webrtcbin tells the streams apart by it).
    for (const char* kind : {"audio", "video"}) {
        const auto sources = b.received.SourcesOf(kind);
        ASSERT_EQ(sources.size(), 1u) << kind;
        const std::string& offer = a.messages.front();
        const size_t section = offer.find(std::string("m=") + kind);
        ASSERT_NE(section, std::string::npos) << kind;
        const size_t named = offer.find("a=ssrc:" + std::to_string(*sources.begin()) + " ", section);
        EXPECT_NE(named, std::string::npos) << kind << ": " << offer;
        EXPECT_LT(named, offer.find("m=", section + 2)) << kind;
    }
}

// A receiver that lost part of the picture asks through the link (a picture
// loss request in its control packets); the sender of that video hears it,
// the asker does not.
TEST(WebRtcLink, AKeyFrameAskedForReachesTheSenderOfTheVideo)
{
    if (!HasIceHostAddress())
        GTEST_SKIP() << kNoIceHostAddress;
    Sides sides;
    Side& a = sides.a;
    Side& b = sides.b;
    Connect(a, b, IceServers{});
    ASSERT_TRUE(WaitUntil([&] { return b.received.Count("video") > 10; }, 15000));
    EXPECT_TRUE(WaitUntil(
        [&] {
            b.link.RequestKeyFrame();
            return a.key_frames_asked > 0;
        },
        10000));
    EXPECT_EQ(b.key_frames_asked, 0);
    for (Side* side : {&a, &b}) {
        side->video.Stop();
        side->audio.Stop();
    }
}

// What the peer's receiver reports say of what we send reaches the sender,
// read from its link: nothing lost on loopback, a round trip and a jitter
// of a clean way, once the peer has timed one (a report before our first
// sender report has none). The session keeps each peer source's last
// report block, which may be on one kind only: the other goes unreported.
TEST(WebRtcLink, ThePeersReportsReachTheSender)
{
    if (!HasIceHostAddress())
        GTEST_SKIP() << kNoIceHostAddress;
    Sides sides;
    Side& a = sides.a;
    Side& b = sides.b;
    Connect(a, b, IceServers{});
    // From the first report on: one sent before any sender report of ours
    // came tells no round trip, never the time of day.
    double longest_s = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            a.link.RefreshReports();
            for (const char* kind : {"audio", "video"})
                longest_s = std::max(longest_s, a.link.ReportOf(kind).round_trip_s);
            return a.link.ReportOf("video").round_trip_s > 0 || a.link.ReportOf("audio").round_trip_s > 0;
        },
        10000));
    EXPECT_LT(longest_s, 0.5);
    // Each report is told apart from the one before (the same one is read
    // again until the next comes, and its round trip is no new measure):
    // read 20 times a few milliseconds apart, no more of them than came
    // meanwhile (at least 0.1 s apart), and a new one before long.
    const char* reported = a.link.ReportOf("video").reported ? "video" : "audio";
    std::set<uint64_t> marks;
    QElapsedTimer reading;
    reading.start();
    for (int i = 0; i < 20; ++i) {
        a.link.RefreshReports();
        marks.insert(a.link.ReportOf(reported).round_trip_mark);
        QThread::msleep(5);
    }
    EXPECT_LE(marks.size(), 2 + static_cast<size_t>(reading.elapsed() / 100)) << reading.elapsed() << " ms";
    EXPECT_EQ(marks.count(0), 0u);
    const uint64_t last = a.link.ReportOf(reported).round_trip_mark;
    EXPECT_TRUE(WaitUntil(
        [&] {
            a.link.RefreshReports();
            return a.link.ReportOf(reported).round_trip_mark != last;
        },
        5000));
    for (const char* kind : {"audio", "video"}) {
        const rtcsdk::SendReport report = a.link.ReportOf(kind);
        if (!report.reported)
            continue;
        EXPECT_EQ(report.fraction_lost, 0.0) << kind;
        EXPECT_LT(report.round_trip_s, 0.5) << kind;
        EXPECT_LT(report.jitter_s, 0.1) << kind;
    }
    for (Side* side : {&a, &b}) {
        side->video.Stop();
        side->audio.Stop();
    }
}

TEST(ReceiverReport, TellsNoRoundTripWithoutOurSenderReportOrBeyondAnyWay)
{
    EXPECT_DOUBLE_EQ(rtcsdk::ReportedRoundTrip(65536 / 4, 0x12345678), 0.25);
    EXPECT_DOUBLE_EQ(rtcsdk::ReportedRoundTrip(100031000, 0), 0.0) << "the time of day, not the way's";
    EXPECT_DOUBLE_EQ(rtcsdk::ReportedRoundTrip(1526 * 65536, 0x12345678), 0.0) << "no way takes 25 minutes";
    EXPECT_DOUBLE_EQ(rtcsdk::ReportedRoundTrip(3 * 65536, 0x12345678), 3.0) << "a long queue's";
}

// With only relayed paths allowed, every path goes through the relay with
// the credentials it issued.
TEST(WebRtcLink, MediaGoesThroughTheRelayWhenOnlyRelayedPathsMayBeUsed)
{
    if (!HasIceHostAddress())
        GTEST_SKIP() << kNoIceHostAddress;
    TurnRelay relay;
    turnaccess::TurnSettings settings;
    settings.listen_address = "127.0.0.1";
    settings.port = 0;
    settings.secret = "relay-secret";
    settings.allow_loopback_peers = true;
    ASSERT_TRUE(relay.Start(settings)) << relay.Error();
    const auto credentials = turnaccess::TurnCredentials::Issue(
        settings.secret, "1001", QDateTime::currentSecsSinceEpoch(), std::chrono::minutes(10));
    IceServers servers;
    servers.turn.push_back(
        "turn://" + QUrl::toPercentEncoding(QString::fromStdString(credentials.username)).toStdString() +
        ":" + QUrl::toPercentEncoding(QString::fromStdString(credentials.password)).toStdString() +
        "@127.0.0.1:" + std::to_string(relay.Port()) + kLoopbackRelayTransport);
    servers.relay_only = true;
    Sides sides;
    Side& a = sides.a;
    Side& b = sides.b;
    Connect(a, b, servers);
    ExchangeMedia(a, b);
    EXPECT_TRUE(SentCandidateOfType(a, "relay"));
    EXPECT_FALSE(SentCandidateOfType(a, "host"));
}

// The sequence numbers of kind's packets that arrived.
std::set<uint16_t> SequencesOf(const Received& received, const std::string& kind)
{
    std::set<uint16_t> sequences;
    for (const auto& packet : received.Of(kind))
        sequences.insert(rtcsdk::rtp_header::Sequence(packet.data()));
    return sequences;
}

// Video packets one to a frame, sent from this thread, numbered and timed
// on from the last.
class PacedVideo {
public:
    explicit PacedVideo(WebRtcLink& link) : link_(link) {}
    // count packets, each gap after the one before (the stream's clock
    // steps with it); the first one's number.
    uint16_t Send(int count, std::chrono::milliseconds gap)
    {
        const uint16_t first = next_;
        for (int i = 0; i < count; ++i, ++next_) {
            time_ += static_cast<uint32_t>(gap.count() * rtcsdk::video_rtp::kClockRate / 1000);
            const uint8_t packet[] = {0x80,
                                      rtcsdk::video_rtp::kPayloadType,
                                      static_cast<uint8_t>(next_ >> 8),
                                      static_cast<uint8_t>(next_),
                                      static_cast<uint8_t>(time_ >> 24),
                                      static_cast<uint8_t>(time_ >> 16),
                                      static_cast<uint8_t>(time_ >> 8),
                                      static_cast<uint8_t>(time_),
                                      0,
                                      0,
                                      0,
                                      1,
                                      0x10,
                                      0x42,
                                      0x42,
                                      0x42};
            link_.Send("video", packet, sizeof(packet));
            QThread::msleep(static_cast<unsigned long>(gap.count()));
        }
        return first;
    }
    // The number the next packet takes.
    uint16_t Next() const { return next_; }

private:
    WebRtcLink& link_;
    uint16_t next_ = 1000;
    uint32_t time_ = 0;
};

// A video that goes on at fewer frames a second (a narrow way halved its
// frame rate, one packet a frame at the lowest rate) or stops a while and
// comes back (paused for a queue) arrives whole on a clean way: the
// receiving jitter buffer does not give a packet up as lost for coming
// later than the pace it learnt before, and then drop it when it comes.
TEST(WebRtcLink, AVideoThatSlowsOrPausesArrivesWhole)
{
    if (!HasIceHostAddress())
        GTEST_SKIP() << kNoIceHostAddress;
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        milliseconds pause;  // before the second part
        milliseconds gap;    // between its packets
    };
    const Case cases[] = {{"a pause, then the same frame rate", milliseconds(1000), milliseconds(67)},
                          {"a pause, then half the frame rate", milliseconds(1000), milliseconds(134)}};
    Sides sides;
    Side& a = sides.a;
    Side& b = sides.b;
    ASSERT_NO_FATAL_FAILURE(Link(a, b, IceServers{}));
    PacedVideo video(a.link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pace a full frame rate teaches the receiver.
        video.Send(20, milliseconds(67));
        QThread::msleep(static_cast<unsigned long>(c.pause.count()));
        const uint16_t first = video.Send(20, c.gap);
        const uint16_t last = video.Next() - 1;
        // A packet given up late is dropped when it comes: waited for as
        // long, then a little more.
        WaitUntil([&] { return SequencesOf(b.received, "video").count(last) > 0; }, 3000);
        QThread::msleep(300);
        const auto arrived = SequencesOf(b.received, "video");
        std::string missing;
        for (uint16_t sequence = first; sequence != video.Next(); ++sequence)
            if (arrived.count(sequence) == 0)
                missing += " " + std::to_string(sequence);
        EXPECT_TRUE(missing.empty()) << "missing" << missing << " of " << first << "-" << last;
    }
}

// Caps that name a source: every packet goes as that source, numbered and
// timed on without a jump when the packets' own source changes (an encoder
// started again); its payload as it was. Caps without one: as they come.
TEST(LinkInput, CarriesOneSourceWhateverThePacketsOwnSourceIs)
{
    struct Packet {
        uint32_t source;
        uint16_t sequence;
        uint32_t time;
    };
    const std::vector<Packet> in = {{0xA, 100, 1000}, {0xA, 101, 4000},   {0xA, 102, 7000},
                                    {0xB, 40000, 5},  {0xB, 40001, 3005}, {0xB, 40002, 6005}};
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "a source named" : "none named");
        std::string error;
        GstPipeline pipeline;
        ASSERT_TRUE(pipeline.Build("identity name=in ! appsink name=out sync=false", nullptr, &error))
            << error;
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> out;
        pipeline.ForwardPackets("out", [&](const uint8_t* data, size_t size) {
            std::lock_guard<std::mutex> lock(mutex);
            out.emplace_back(data, data + size);
        });
        ASSERT_TRUE(pipeline.Play(&error)) << error;
        LinkInput input;
        ASSERT_TRUE(input.AttachToSink(pipeline.Element("in"), "video",
                                       rtcsdk::video_rtp::RtpCaps() + (named ? ",ssrc=(uint)1234" : "")));
        for (const Packet& packet : in) {
            const uint8_t bytes[] = {0x80,
                                     97,
                                     static_cast<uint8_t>(packet.sequence >> 8),
                                     static_cast<uint8_t>(packet.sequence),
                                     static_cast<uint8_t>(packet.time >> 24),
                                     static_cast<uint8_t>(packet.time >> 16),
                                     static_cast<uint8_t>(packet.time >> 8),
                                     static_cast<uint8_t>(packet.time),
                                     static_cast<uint8_t>(packet.source >> 24),
                                     static_cast<uint8_t>(packet.source >> 16),
                                     static_cast<uint8_t>(packet.source >> 8),
                                     static_cast<uint8_t>(packet.source),
                                     0x10,
                                     0x42};
            input.Push(bytes, sizeof(bytes));
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return out.size() == in.size();
            },
            5000));
        pipeline.Stop();
        for (const auto& packet : out) {
            ASSERT_EQ(packet.size(), 14u);
            EXPECT_EQ(packet[12], 0x10);
            EXPECT_EQ(packet[13], 0x42);
        }
        input.Detach();
        auto sequence = [&](size_t i) { return rtcsdk::rtp_header::Sequence(out[i].data()); };
        auto time = [&](size_t i) { return rtcsdk::rtp_header::Timestamp(out[i].data()); };
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(rtcsdk::rtp_header::Source(out[i].data()), named ? 1234u : in[i].source) << i;
            EXPECT_EQ(sequence(i), named ? static_cast<uint16_t>(100 + i) : in[i].sequence) << i;
        }
        if (named) {
            // The new source's first packet comes a little after the last
            // (less than a second here), then keeps its own steps.
            EXPECT_GT(time(3), time(2));
            EXPECT_LT(time(3) - time(2), uint32_t{rtcsdk::video_rtp::kClockRate});
            EXPECT_EQ(time(4) - time(3), 3000u);
            EXPECT_EQ(time(5) - time(4), 3000u);
        } else {
            EXPECT_EQ(time(3), 5u);
        }
    }
}

// A moment goes from one pipeline's running time to another's, started at
// another time, by way of the steady clock; before a pipeline runs it has
// no running time.
TEST(StreamTime, MomentsCrossPipelinesStartedApart)
{
    using rtcsdk::stream_time::Clock;
    namespace stream_time = rtcsdk::stream_time;
    std::string error;
    GstPipeline first;
    GstPipeline second;
    const char* text = "audiotestsrc is-live=true ! fakesink name=sink sync=true";
    ASSERT_TRUE(first.Build(text, nullptr, &error) && first.Play(&error)) << error;
    QThread::msleep(200);
    ASSERT_TRUE(second.Build(text, nullptr, &error)) << error;
    GstElement* idle = second.Element("sink");
    EXPECT_EQ(stream_time::RunningOf(idle, Clock::now()), stream_time::kNone);
    ASSERT_TRUE(second.Play(&error)) << error;
    ASSERT_TRUE(
        WaitUntil([&] { return stream_time::RunningOf(idle, Clock::now()) != stream_time::kNone; }, 2000));

    QThread::msleep(100);  // the moment below lies within both pipelines' run
    const Clock::time_point at = Clock::now() - std::chrono::milliseconds(40);
    const uint64_t in_first = stream_time::RunningOf(first.Element("sink"), at);
    const uint64_t in_second = stream_time::RunningOf(second.Element("sink"), at);
    // The first started about 200 ms earlier: the same moment is later in its time.
    EXPECT_GT(in_first, in_second + 150'000'000);
    for (const auto& [pipeline, running] : {std::pair{&first, in_first}, std::pair{&second, in_second}}) {
        const auto back = stream_time::SteadyOf(pipeline->Element("sink"), running);
        EXPECT_LT(std::chrono::abs(back - at), std::chrono::milliseconds(5));
    }
    // No time: now.
    const auto none = stream_time::SteadyOf(first.Element("sink"), stream_time::kNone);
    EXPECT_LT(std::chrono::abs(Clock::now() - none), std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace velqo::test
