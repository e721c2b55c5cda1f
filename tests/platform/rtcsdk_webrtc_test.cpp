// Two members' media links through GStreamer's webrtcbin on loopback: what
// one side's encoders make arrives at the other byte for byte (after
// DTLS-SRTP), both ways, over a direct path or only through a TURN relay.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/stream_time.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/webrtc_link.h"
#include "tests/support/ice_host_address.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"
#include "tools/turnaccess/turn_credentials.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>
#include <QUrl>

#include <algorithm>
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
using rtcsdk::WebRtcLink;

// What one side received, by kind: every packet's bytes; and how far the
// time the link gave a packet lay from when it came.
class Received {
public:
    using Clock = std::chrono::steady_clock;

    void Add(const std::string& kind, const uint8_t* data, size_t size, Clock::time_point timed_at)
    {
        const Clock::duration off = Clock::now() - timed_at;
        std::lock_guard<std::mutex> lock(mutex_);
        packets_[kind].emplace(data, data + size);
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
    std::set<std::vector<uint8_t>> Of(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packets_.find(kind);
        return it == packets_.end() ? std::set<std::vector<uint8_t>>() : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::vector<uint8_t>>> packets_;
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
                sent_.emplace_back(data, data + size);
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
};

// Starts both links, each one's messages handed straight to the other.
void Connect(Side& a, Side& b, const IceServers& servers)
{
    std::string error;
    auto start = [&](Side& self, Side& other, bool offerer) {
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
    Side a, b;
    Connect(a, b, IceServers{});
    ExchangeMedia(a, b);
    std::lock_guard<std::mutex> lock(a.mutex);
    ASSERT_FALSE(a.messages.empty());
    EXPECT_NE(a.messages.front().find("\"type\":\"offer\""), std::string::npos);
    EXPECT_NE(a.messages.front().find("UDP/TLS/RTP/SAVPF"), std::string::npos);  // DTLS-SRTP
    EXPECT_NE(a.messages.front().find("OPUS/48000/2"), std::string::npos);
    EXPECT_NE(a.messages.front().find("VP8/90000"), std::string::npos) << a.messages.front();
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
    Side a, b;
    Connect(a, b, servers);
    ExchangeMedia(a, b);
    EXPECT_TRUE(SentCandidateOfType(a, "relay"));
    EXPECT_FALSE(SentCandidateOfType(a, "host"));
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
