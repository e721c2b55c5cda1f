// Sound between stand-in engines on loopback: the test microphones' tones
// travel as Opus in RTP from member to member, and what arrives makes the
// volume indication.
#include "platform/rtcsdk/audio_pipelines.h"
#include "platform/rtcsdk/audio_receiver.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/call_topics.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/level_meter.h"
#include "platform/rtcsdk/opus_hold.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/rtp_header.h"
#include "platform/rtcsdk/rtp_reception.h"
#include "platform/sigsdk/client_ids.h"
#include "tests/platform/rtc_call_fixture.h"
#include "tests/platform/rtp_test_packets.h"
#include "tests/support/wait_until.h"

#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace velqo::test {
namespace {

using namespace rtcsdk;
using Clock = std::chrono::steady_clock;

// uid's level in a volume event's list, -1 when it is not there.
int LevelOf(const RtcEvent& event, unsigned uid)
{
    const std::string key = std::to_string(uid) + ":";
    size_t at = 0;
    while ((at = event.text.find(key, at)) != std::string::npos) {
        if (at == 0 || event.text[at - 1] == ',')
            return std::atoi(event.text.c_str() + at + key.size());
        ++at;
    }
    return -1;
}

bool Speaks(RtcEventRecorder& events, unsigned uid, int at_least = 1, int timeout_ms = 5000)
{
    return events.WaitFor(
        [&](const RtcEvent& e) { return e.kind == "volume" && LevelOf(e, uid) >= at_least; }, timeout_ms);
}

// Datagrams from a socket of its own on loopback.
void SendFrom(int port_from, int port_to, int count)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_from));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    address.sin_port = htons(static_cast<uint16_t>(port_to));
    const unsigned char packet[12] = {0x80, 96, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
    for (int i = 0; i < count; ++i)
        sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(fd);
}

int Sockets()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = fds.filePath(fd).toLocal8Bit();
        if (readlink(path.constData(), target, sizeof(target) - 1) > 0 &&
            std::string(target).rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

// Half a second of generated sound, as fast as it comes, through a gain
// stage whose output is metered every 100 ms: one reading an interval, of
// the loudest sample (whatever the channels), and none for sound that is
// not 16-bit.
TEST(LevelMeter, ReadsThePeakOfEachIntervalOf16BitSound)
{
    const double kSilence = -INFINITY;
    struct Case {
        const char* sound;
        const char* caps;
        size_t readings;
        double peak_db;
    };
    const Case cases[] = {
        {"wave=square volume=0.5", "format=S16LE,channels=1,rate=48000", 5, -6.02},
        {"wave=square volume=0.1", "format=S16LE,channels=2,rate=16000", 5, -20.0},
        {"wave=silence", "format=S16LE,channels=1,rate=48000", 5, kSilence},
        {"wave=square volume=0.5", "format=F32LE,channels=1,rate=48000", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + c.caps);
        GstPipeline pipeline;
        std::string error;
        // 50 buffers of 10 ms.
        const std::string rate = std::strstr(c.caps, "16000") ? "160" : "480";
        ASSERT_TRUE(pipeline.Build("audiotestsrc num-buffers=50 samplesperbuffer=" + rate + " " + c.sound +
                                       " ! audio/x-raw," + c.caps +
                                       " ! volume name=gain ! fakesink sync=false",
                                   nullptr, &error))
            << error;
        std::mutex mutex;
        std::vector<double> readings;
        LevelMeter meter;
        meter.Install(pipeline.Element("gain"), "src", 100, [&](double peak_db) {
            std::lock_guard<std::mutex> lock(mutex);
            readings.push_back(peak_db);
        });
        ASSERT_TRUE(pipeline.Play(&error)) << error;
        ASSERT_TRUE(pipeline.AwaitEnd(std::chrono::seconds(10)));
        meter.Uninstall();
        pipeline.Stop();
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(readings.size(), c.readings);
        for (double peak : readings) {
            if (std::isinf(c.peak_db))
                EXPECT_TRUE(std::isinf(peak) && peak < 0) << peak;
            else
                EXPECT_NEAR(peak, c.peak_db, 0.1);
        }
    }
}

// Packets 20 ms apart at 48 kHz arriving steadily, then alternately on time
// and 40 ms late; the stamps wrap at 32 bits on the way.
// The capture held up for a second and a half (a laptop asleep, a stalled
// thread): the microphone then hands over all the sound it took meanwhile
// at once. None of it is sent: it would come too late to be played and
// only flood the way at the wake. Sound taken afterwards is sent as ever.
TEST(MicrophoneMonitor, SoundHeldUpLongerThanTheReceiverWaitsIsNotSentAtTheWake)
{
    ASSERT_TRUE(GstPipeline::InitLibrary());
    constexpr auto kStall = std::chrono::milliseconds(1500);
    constexpr uint32_t kSamplesPerMs = audio_rtp::kClockRate / 1000;
    std::mutex mutex;
    std::vector<uint32_t> stamps;  // of what was sent, in order
    size_t stalled_at = 0;
    bool stalled = false;
    MicrophoneMonitor monitor;
    std::string error;
    ASSERT_TRUE(monitor.Start(
        DeviceCatalog::TestDevice(DeviceKind::kMicrophone, "mic", "Mic"), nullptr,
        [&](const uint8_t* data, size_t size) {
            if (size < 12)
                return;
            const uint32_t stamp = rtp_header::Timestamp(data);
            bool stall = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                stamps.push_back(stamp);
                if (!stalled && stamps.size() == 10) {
                    stalled = stall = true;
                    stalled_at = stamps.size() - 1;
                }
            }
            // On the capture's own thread: nothing is taken meanwhile.
            if (stall)
                std::this_thread::sleep_for(kStall);
        },
        100, DeviceGain{}, [](unsigned) {}, [](const std::string&) {}, &error))
        << error;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return stalled && stamps.size() > stalled_at + 20;
        },
        10000));
    monitor.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    const uint32_t stall_samples = static_cast<uint32_t>(kStall.count()) * kSamplesPerMs;
    const uint32_t stale_samples =
        static_cast<uint32_t>(MicrophoneMonitor::kStaleSound.count()) * kSamplesPerMs;
    const uint32_t frame = audio_rtp::kFrameMs * kSamplesPerMs;
    // Before the stall, one frame after another (after the first, which
    // the encoder's look-ahead shortens).
    for (size_t i = 2; i <= stalled_at; ++i)
        EXPECT_EQ(stamps[i] - stamps[i - 1], frame) << "packet " << i;
    // At the wake, the sound taken while held up is skipped: what is sent
    // next was taken no earlier than the stale limit before the wake.
    const uint32_t skipped = stamps[stalled_at + 1] - stamps[stalled_at];
    EXPECT_GE(skipped, stall_samples - stale_samples) << "sound held up was sent after the wake";
    EXPECT_LE(skipped, stall_samples + 2 * frame);
    // Then one frame after another again: no burst, no hole.
    for (size_t i = stalled_at + 2; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i] - stamps[i - 1], frame) << "packet " << i;
}

// The test microphone's monitor, sending: its packets kept as they come.
struct SendingMicrophone {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> packets;
    MicrophoneMonitor monitor;  // stops first: it hands packets on

    ::testing::AssertionResult Start()
    {
        if (!GstPipeline::InitLibrary())
            return ::testing::AssertionFailure() << "no GStreamer";
        std::string error;
        if (!monitor.Start(
                DeviceCatalog::TestDevice(DeviceKind::kMicrophone, "mic", "Mic"), nullptr,
                [this](const uint8_t* data, size_t size) {
                    std::lock_guard<std::mutex> lock(mutex);
                    packets.emplace_back(data, data + size);
                },
                100, DeviceGain{}, [](unsigned) {}, [](const std::string&) {}, &error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }
    size_t Sent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.size();
    }
};

// On a narrow way the sound goes at its least rate in 60 ms packets, told
// while it flows, and keeps to that rate (at constrained VBR the tone took
// twice as much): the packets' stamps step from 40 to 60 ms without a hole,
// and the receiver of a link counts the sound that came and the sound that
// was due by the packets' length, one lost packet as the 60 ms it held.
TEST(MicrophoneMonitor, LongerPacketsOnANarrowWayAreSentAndCountedWithoutAHole)
{
    constexpr uint32_t kSamplesPerMs = audio_rtp::kClockRate / 1000;
    SendingMicrophone microphone;
    ASSERT_TRUE(microphone.Start());
    ASSERT_TRUE(WaitUntil([&] { return microphone.Sent() >= 10; }, 10000));
    microphone.monitor.SetBitrate(audio_rtp::kLeastBitrate, audio_rtp::kLeastFrameMs);
    const size_t switched_at = microphone.Sent();
    ASSERT_TRUE(WaitUntil([&] { return microphone.Sent() >= switched_at + 20; }, 10000));
    microphone.monitor.Stop();
    std::vector<uint32_t> stamps;
    for (const auto& packet : microphone.packets)
        stamps.push_back(rtp_header::Timestamp(packet.data()));
    const uint32_t frame = audio_rtp::kFrameMs * kSamplesPerMs;
    const uint32_t least = audio_rtp::kLeastFrameMs * kSamplesPerMs;
    size_t longer_from = 0;
    for (size_t i = 2; i < stamps.size(); ++i) {
        const uint32_t step = stamps[i] - stamps[i - 1];
        if (longer_from == 0 && step == least)
            longer_from = i;
        EXPECT_EQ(step, longer_from == 0 ? frame : least) << "packet " << i;
    }
    ASSERT_GT(longer_from, switched_at - 2) << "the packets grew before they were told to";
    ASSERT_LT(longer_from, switched_at + 5) << "the packets did not grow";
    // The test microphone's steady tone at no more than the least rate.
    size_t sound_bytes = 0;
    const size_t counted_from = longer_from + 2;
    for (size_t i = counted_from; i < microphone.packets.size(); ++i)
        sound_bytes += microphone.packets[i].size() - rtp_header::kSize;
    const double seconds = (microphone.packets.size() - counted_from) * audio_rtp::kLeastFrameMs / 1000.0;
    EXPECT_LE(sound_bytes * 8 / seconds, audio_rtp::kLeastBitrate * 1.1);

    // What a link hands on: all but one of the longer packets.
    std::string error;
    AudioReceiver receiver;
    receiver.SetTimed(true);
    ASSERT_TRUE(receiver.Start(
        DeviceCatalog::TestDevice(DeviceKind::kSpeaker, "spk", "Spk"), 100, DeviceGain{},
        [](const std::string&) {}, &error))
        << error;
    const size_t lost = longer_from + 5;
    for (size_t i = 0; i < microphone.packets.size(); ++i)
        if (i != lost)
            receiver.PushTimed(microphone.packets[i].data(), microphone.packets[i].size(), Clock::now());
    const AudioReceiver::Played played = receiver.PlayedSound();
    EXPECT_EQ(played.expected_samples, uint64_t{stamps.back() - stamps.front()});
    EXPECT_EQ(played.expected_samples - played.arrived_samples, least);
}

// A decoder rebuilding a lost packet from the next one's redundancy holds
// one packet back, never longer than the longest our senders make: that,
// not the longest Opus allows (120 ms), is what the sink waits for on top
// of the jitter buffer's wait, over plain RTP and over links alike. A
// decoder without redundancy holds nothing.
TEST(OpusHold, TheDecoderAnnouncesTheOnePacketItHolds)
{
    ASSERT_TRUE(GstPipeline::InitLibrary());
    struct Case {
        std::string decoder;
        int latency_ms;
    };
    const Case cases[] = {
        {audio_rtp::DepayloaderText(), audio_rtp::kJitterMs + audio_rtp::kLeastFrameMs},
        {"rtpopusdepay ! opusdec name=decoder plc=true", audio_rtp::kJitterMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoder);
        GstPipeline pipeline;
        std::string error;
        ASSERT_TRUE(pipeline.Build("appsrc name=rtp is-live=true format=time min-latency=" +
                                       std::to_string(audio_rtp::kJitterMs * 1000000LL) + " caps=\"" +
                                       audio_rtp::RtpCaps() + "\" ! " + c.decoder +
                                       " ! fakesink name=out sync=true",
                                   nullptr, &error))
            << error;
        AnnounceOpusHold(pipeline.Element("decoder"));
        ASSERT_TRUE(pipeline.Play(&error)) << error;
        GstPad* pad = gst_element_get_static_pad(pipeline.Element("out"), "sink");
        GstQuery* query = gst_query_new_latency();
        ASSERT_TRUE(gst_pad_peer_query(pad, query));
        gboolean live = FALSE;
        GstClockTime least = 0;
        gst_query_parse_latency(query, &live, &least, nullptr);
        EXPECT_TRUE(live);
        EXPECT_EQ(least, static_cast<GstClockTime>(c.latency_ms) * GST_MSECOND);
        gst_query_unref(query);
        gst_object_unref(pad);
    }
}

// Over plain RTP the receiver's own jitter buffer waits for late packets,
// then the decoder holds one back for the next one's redundancy and the
// speaker's sink waits for each buffer's moment. Those waits once ran in
// the jitter buffer's thread and kept its queue past its limit: it gave up
// about every other packet of a clean stream. Three seconds of a steady
// tone, pushed as it is made, are decoded but for the one the decoder
// still holds (and a packet or two a stalled thread on a loaded machine
// may cost, as a real way's jitter would).
TEST(AudioReceiver, EveryPacketOfASteadyToneOverPlainRtpIsDecoded)
{
    ASSERT_TRUE(GstPipeline::InitLibrary());
    std::string error;
    AudioReceiver receiver;
    ASSERT_TRUE(receiver.Start(
        DeviceCatalog::TestDevice(DeviceKind::kSpeaker, "spk", "Spk"), 100, DeviceGain{},
        [](const std::string&) {}, &error))
        << error;
    std::atomic<uint64_t> sent{0};
    MicrophoneMonitor monitor;
    ASSERT_TRUE(monitor.Start(
        DeviceCatalog::TestDevice(DeviceKind::kMicrophone, "mic", "Mic"), nullptr,
        [&](const uint8_t* data, size_t size) {
            receiver.Push(data, size);
            ++sent;
        },
        100, DeviceGain{}, [](unsigned) {}, [](const std::string&) {}, &error))
        << error;
    constexpr uint64_t kPackets = 3000 / audio_rtp::kFrameMs;
    ASSERT_TRUE(WaitUntil([&] { return sent >= kPackets; }, 10000));
    monitor.Stop();
    const uint64_t due = sent - 1 - sent / 25;
    EXPECT_TRUE(WaitUntil([&] { return receiver.DecodedPackets() >= due; }, 2000))
        << receiver.DecodedPackets() << " of " << sent << " packets decoded";
}

// The encoder's frame size changes whenever the video pauses or comes
// back, from the engine's thread while the sound flows. Changed under the
// encoder's slicing, a 60 ms slice met at 40 ms aborted the whole client
// (seen once on a way that narrowed); a slice met at a longer size was
// padded with silence. Changed back and forth without pause, the sound
// goes on in whole packets of either size.
TEST(MicrophoneMonitor, TheFrameSizeChangingWhileTheSoundFlowsNeverBreaksIt)
{
    constexpr uint32_t kSamplesPerMs = audio_rtp::kClockRate / 1000;
    SendingMicrophone microphone;
    ASSERT_TRUE(microphone.Start());
    ASSERT_TRUE(WaitUntil([&] { return microphone.Sent() >= 5; }, 10000));
    const size_t before = microphone.Sent();
    bool least = false;
    for (const auto until = Clock::now() + std::chrono::seconds(3); Clock::now() < until;) {
        least = !least;
        microphone.monitor.SetBitrate(least ? audio_rtp::kLeastBitrate : audio_rtp::kBitrate,
                                      least ? audio_rtp::kLeastFrameMs : audio_rtp::kFrameMs);
        // Still dozens of changes a packet; a loop that never yields took
        // a processor of a busy machine, and the sound waited until it was
        // too old to send.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    microphone.monitor.SetBitrate(audio_rtp::kBitrate, audio_rtp::kFrameMs);
    const size_t after = microphone.Sent();
    ASSERT_TRUE(WaitUntil([&] { return microphone.Sent() >= after + 10; }, 10000)) << "the sound stopped";
    microphone.monitor.Stop();
    EXPECT_GT(after, before + 30) << "little sound came while the size changed";
    std::set<uint32_t> steps;
    // (The first packet's stamp is the encoder's look-ahead short.)
    for (size_t i = 2; i < microphone.packets.size(); ++i)
        steps.insert(rtp_header::Timestamp(microphone.packets[i].data()) -
                     rtp_header::Timestamp(microphone.packets[i - 1].data()));
    // Each packet says what it carries: as much as up to the next.
    for (size_t i = 2; i + 1 < microphone.packets.size(); ++i)
        EXPECT_EQ(audio_rtp::PacketSamples(microphone.packets[i].data(), microphone.packets[i].size()),
                  rtp_header::Timestamp(microphone.packets[i + 1].data()) -
                      rtp_header::Timestamp(microphone.packets[i].data()))
            << "packet " << i;
    const std::set<uint32_t> whole{audio_rtp::kFrameMs * kSamplesPerMs,
                                   audio_rtp::kLeastFrameMs * kSamplesPerMs};
    EXPECT_TRUE(std::includes(whole.begin(), whole.end(), steps.begin(), steps.end()))
        << "steps from " << *steps.begin() << " to " << *steps.rbegin() << " samples";
}

TEST(RtpReception, EstimatesTheJitterOfArrival)
{
    const auto start = RtpReception::Clock::now();
    auto packet = [](uint16_t sequence, uint32_t stamp) {
        std::vector<uint8_t> p = Rtp(sequence);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
        return p;
    };
    for (const bool late : {false, true}) {
        RtpReception reception(48000);
        uint32_t stamp = 0xFFFFFFFFu - 960 * 50;
        for (uint16_t n = 0; n < 200; ++n, stamp += 960) {
            const auto arrival = start + std::chrono::milliseconds(20 * n + (late && n % 2 ? 40 : 0));
            const std::vector<uint8_t> p = packet(n, stamp);
            reception.Count(p.data(), p.size(), arrival);
        }
        const RtpReception::Window window = reception.Take();
        const int jitter = window.jitter_ms;
        if (late) {
            EXPECT_GE(jitter, 35);
            EXPECT_LE(jitter, 41);
            // The report carries it in the stream's clock (48 per ms).
            EXPECT_GE(window.jitter, 35u * 48);
            EXPECT_LE(window.jitter, 42u * 48);
        } else {
            EXPECT_LE(jitter, 1);
        }
    }
    // Without a clock rate there is no estimate.
    RtpReception plain;
    for (uint16_t n = 0; n < 10; ++n) {
        const std::vector<uint8_t> p = packet(n, 960u * n);
        plain.Count(p.data(), p.size(), start + std::chrono::milliseconds(n % 2 ? 100 : 0));
    }
    EXPECT_EQ(plain.Take().jitter_ms, 0);
}

// Windows of one second at 50 packets a second: what came in bits a second,
// and how much slower than the fastest recent window the fastest packet of
// each travelled. A queue builds up (each packet a little later), stands,
// and drains; a new source starts its measure anew.
TEST(RtpReception, MeasuresWhatArrivesAndTheQueueOnTheWay)
{
    const auto start = RtpReception::Clock::now();
    auto packet = [](uint16_t sequence, uint32_t stamp, uint8_t source) {
        std::vector<uint8_t> p = Rtp(sequence);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
        p[11] = source;
        p.resize(125);  // a thousand bits
        return p;
    };
    RtpReception reception(90000);
    // Extra travel time of each window's packets in ms: none, growing by
    // 200 ms over the third window, standing, then gone.
    auto extra_ms = [](int n) { return n < 100 ? 0 : n < 150 ? (n - 100) * 4 : n < 200 ? 200 : 0; };
    struct Expected {
        int64_t bits_per_second;
        int queue_min_ms, queue_max_ms;
    };
    const Expected expected[] = {
        {50000, 0, 0}, {50000, 0, 0}, {50000, 0, 4}, {50000, 199, 201}, {50000, 0, 0}};
    uint32_t stamp = 0xFFFFFFFFu - 1800 * 20;  // wraps on the way
    int n = 0;
    for (const Expected& e : expected) {
        for (int i = 0; i < 50; ++i, ++n, stamp += 1800) {
            const std::vector<uint8_t> p = packet(static_cast<uint16_t>(n), stamp, 1);
            reception.Count(p.data(), p.size(), start + std::chrono::milliseconds(20 * n + extra_ms(n)));
        }
        const RtpReception::Window window = reception.Take(start + std::chrono::milliseconds(20 * n));
        SCOPED_TRACE(n);
        EXPECT_NEAR(static_cast<double>(window.BitsPerSecond()), e.bits_per_second, e.bits_per_second * 0.03);
        EXPECT_GE(window.queue_delay_ms, e.queue_min_ms);
        EXPECT_LE(window.queue_delay_ms, e.queue_max_ms);
    }
    // Another source, far later in its stamps: no queue until it has a
    // past of its own.
    for (int i = 0; i < 50; ++i, ++n) {
        const std::vector<uint8_t> p = packet(static_cast<uint16_t>(i), 12345u + 1800u * i, 2);
        reception.Count(p.data(), p.size(), start + std::chrono::milliseconds(20 * n + 500));
    }
    const RtpReception::Window first = reception.Take(start + std::chrono::milliseconds(20 * n));
    EXPECT_EQ(first.queue_delay_ms, 0);
    EXPECT_EQ(first.bytes, 50u * 125);
    EXPECT_EQ(RtpReception().Take().BitsPerSecond(), 0) << "nothing came, nothing is known";
}

// Between windows, the last moment: the last few packets' queue against
// the path's fastest, and what came in the last 0.3 s. One late packet is
// no queue; a queue shows at once, not with the next window; nothing that
// came a moment ago tells of none.
TEST(RtpReception, TellsTheQueueOfTheLastMomentBetweenWindows)
{
    const auto start = RtpReception::Clock::now();
    auto at = [start](int ms) { return start + std::chrono::milliseconds(ms); };
    RtpReception reception(48000);
    EXPECT_EQ(reception.Now(at(0)).queue_ms, -1) << "nothing came yet";
    int n = 0;
    // A packet every 40 ms stamped with its sending time (a thousand bits),
    // arriving extra_ms late.
    auto send = [&](int extra_ms) {
        std::vector<uint8_t> p = Rtp(static_cast<uint16_t>(n));
        const uint32_t stamp = 48u * 40u * static_cast<uint32_t>(n);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
        p.resize(125);
        reception.Count(p.data(), p.size(), at(40 * n + extra_ms));
        ++n;
    };
    for (int i = 0; i < 50; ++i)
        send(0);
    reception.Take(at(40 * n));
    const RtpReception::Moment steady = reception.Now(at(40 * (n - 1)));
    EXPECT_EQ(steady.queue_ms, 0);
    EXPECT_NEAR(static_cast<double>(steady.bits_per_second), 25000, 25000 * 0.15);
    // The next packet is due 40 ms after the last (the stamps' pace): until
    // then none is overdue, after it by as long as it stays away.
    EXPECT_EQ(steady.overdue_ms, 0);
    EXPECT_EQ(reception.Now(at(40 * (n - 1) + 30)).overdue_ms, 0);
    EXPECT_EQ(reception.Now(at(40 * (n - 1) + 150)).overdue_ms, 110);
    send(150);
    const RtpReception::Moment late = reception.Now(at(40 * (n - 1) + 150));
    EXPECT_EQ(late.queue_ms, 0) << "one late packet";
    EXPECT_EQ(late.newest_queue_ms, 150) << "its own wait still shows";
    EXPECT_EQ(late.silent_ms, 0);
    EXPECT_EQ(reception.Now(at(40 * (n - 1) + 200)).silent_ms, 50);
    // One packet of a thousand bits in the last 0.1 s.
    EXPECT_EQ(late.recent_bits_per_second, 10000);
    // One sent again comes late by design: the newest in order tells.
    std::vector<uint8_t> again = Rtp(static_cast<uint16_t>(n - 2));
    const uint32_t again_stamp = 48u * 40u * static_cast<uint32_t>(n - 2);
    for (int i = 0; i < 4; ++i)
        again[4 + i] = static_cast<uint8_t>(again_stamp >> (24 - 8 * i));
    again.resize(125);
    reception.Count(again.data(), again.size(), at(40 * (n - 1) + 160));
    EXPECT_EQ(reception.Now(at(40 * (n - 1) + 160)).newest_queue_ms, 150);
    // A queue growing by 30 ms a packet: the last three waited 30, 60, 90.
    for (int extra = 30; extra <= 90; extra += 30)
        send(extra);
    EXPECT_NEAR(reception.Now(at(40 * (n - 1) + 90)).queue_ms, 30, 1);
    send(120);
    EXPECT_NEAR(reception.Now(at(40 * (n - 1) + 120)).queue_ms, 60, 1);
    EXPECT_EQ(reception.Now(at(40 * (n - 1) + 1000)).queue_ms, -1) << "nothing came a moment ago";
}

// A source's first seconds show its link and encoder settling, and the
// busiest moment of its machine, not the way: a member that joined again
// (a new source) or woke (a silence) starts them anew, a short gap not.
TEST(RtpReception, ASourceSettlesFromItsBeginningOrAfterASilence)
{
    struct Case {
        const char* name;
        // Packets every 20 ms up to until_ms, then one at after_ms of source.
        int until_ms;
        int after_ms;
        uint32_t source;
        bool settled_at_6s;  // of the beginning
    };
    const std::vector<Case> cases{
        {"heard throughout", 6000, 6000, 7, true},
        {"a restarted sender", 5900, 5980, 9, false},
        {"back after a sleep", 3000, 5980, 7, false},
        {"a short gap", 4000, 5500, 7, true},
    };
    const auto start = RtpReception::Clock::now();
    auto at = [start](int ms) { return start + std::chrono::milliseconds(ms); };
    for (const Case& c : cases) {
        RtpReception reception(48000);
        EXPECT_EQ(reception.Now(at(0)).source_ms, -1) << c.name << ": nothing came yet";
        uint16_t sequence = 0;
        for (int ms = 0; ms <= c.until_ms; ms += 20, ++sequence)
            reception.Count(Rtp(sequence).data(), 12, at(ms));
        EXPECT_EQ(reception.Now(at(4000)).Settled(), false) << c.name << ": under five seconds";
        reception.Count(Rtp(sequence, c.source).data(), 12, at(c.after_ms));
        EXPECT_EQ(reception.Now(at(6000)).Settled(), c.settled_at_6s) << c.name;
    }
}

// A sender of sound sends each packet once its sound is whole: where it
// goes from 40 to 60 ms packets (its video paused on a narrow way), each
// comes 20 ms later after its first sample than before, on the same way.
// Taken as a queue, that blinded the other member to its own way
// narrowing (its sound was no longer "in time") and, on a lossy way,
// paused its video for nothing. Counted from the end of each packet's
// sound, the way shows no queue.
TEST(RtpReception, LongerPacketsOfSoundShowNoQueue)
{
    const auto start = RtpReception::Clock::now();
    auto samples_of = [](const uint8_t* rtp, size_t) { return uint32_t{rtp[12]} * 48u; };
    for (const bool by_end : {false, true}) {
        RtpReception reception(48000, by_end ? +samples_of : nullptr);
        uint32_t stamp = 0;
        int ms = 0;
        uint16_t sequence = 0;
        auto send = [&](uint8_t packet_ms) {
            std::vector<uint8_t> p = Rtp(sequence++);
            for (int i = 0; i < 4; ++i)
                p[4 + i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
            p.push_back(packet_ms);  // what the payload says it carries
            ms += packet_ms;         // sent once whole, 5 ms on the way
            reception.Count(p.data(), p.size(), start + std::chrono::milliseconds(ms + 5));
            stamp += 48u * packet_ms;
        };
        for (int i = 0; i < 50; ++i)
            send(40);
        reception.Take(start + std::chrono::milliseconds(ms));
        for (int i = 0; i < 10; ++i)
            send(60);
        const RtpReception::Moment moment = reception.Now(start + std::chrono::milliseconds(ms + 5));
        EXPECT_EQ(moment.newest_queue_ms, by_end ? 0 : 20) << (by_end ? "by the end" : "by the start");
        EXPECT_EQ(reception.Take(start + std::chrono::milliseconds(ms + 5)).queue_delay_ms, by_end ? 0 : 20);
    }
}

TEST(RtpReception, CountsLossAcrossWrapAroundLatePacketsAndANewSource)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> packets;
        uint32_t expected;
        uint32_t received;
        int lost_percent;
        // What the report to the sender says of the source heard last.
        uint32_t source;
        uint32_t highest;
        int64_t cumulative_lost;
    };
    const std::vector<Case> cases{
        {"all there", {{1, 7}, {2, 7}, {3, 7}, {4, 7}}, 4, 4, 0, 7, 4, 0},
        {"one missing", {{1, 7}, {2, 7}, {4, 7}, {5, 7}}, 5, 4, 20, 7, 5, 1},
        {"across the wrap", {{65534, 7}, {65535, 7}, {0, 7}, {2, 7}}, 5, 4, 20, 7, 65536 + 2, 1},
        {"late one filled in", {{10, 7}, {12, 7}, {11, 7}}, 3, 3, 0, 7, 12, 0},
        {"repeated one", {{10, 7}, {10, 7}, {11, 7}}, 2, 2, 0, 7, 11, -1},
        {"a restarted sender numbers anew",
         {{100, 7}, {101, 7}, {40000, 9}, {40001, 9}},
         4,
         4,
         0,
         9,
         40001,
         0},
    };
    for (const Case& c : cases) {
        RtpReception reception;
        for (const auto& [sequence, source] : c.packets) {
            const std::vector<uint8_t> packet = Rtp(sequence, source);
            EXPECT_TRUE(reception.Count(packet.data(), packet.size())) << c.name;
        }
        const RtpReception::Window window = reception.Take();
        EXPECT_EQ(window.expected, c.expected) << c.name;
        EXPECT_EQ(window.received, c.received) << c.name;
        EXPECT_EQ(window.LostPercent(), c.lost_percent) << c.name;
        EXPECT_EQ(window.source, c.source) << c.name;
        EXPECT_EQ(window.highest_sequence, c.highest) << c.name;
        EXPECT_EQ(window.cumulative_lost, c.cumulative_lost) << c.name;
        // The next window starts after what was seen.
        EXPECT_EQ(reception.Take().expected, 0u) << c.name;
    }
    RtpReception reception;
    const uint8_t not_rtp[12] = {0x40};
    EXPECT_FALSE(reception.Count(not_rtp, sizeof(not_rtp)));
    EXPECT_FALSE(reception.Count(Rtp(1).data(), 11));
    // A window after a gap counts from where the last one ended.
    for (uint16_t sequence : {1, 2})
        reception.Count(Rtp(sequence).data(), 12);
    reception.Take();
    reception.Count(Rtp(5).data(), 12);
    const RtpReception::Window window = reception.Take();
    EXPECT_EQ(window.expected, 3u);
    EXPECT_EQ(window.received, 1u);
}

class RtcAudioTest : public RtcCallFixture {
protected:
    std::unique_ptr<Member> Speaking(unsigned uid)
    {
        auto member = Joined(uid);
        member->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
        return member;
    }

    static void MuteMicrophone(Member& member, bool mute)
    {
        member.parameters->SetParameters(mute ? R"({"rtc.audio.mute_me":true})"
                                              : R"({"rtc.audio.mute_me":false})");
    }
};

TEST_F(RtcAudioTest, TheStudentsToneReachesTheTeacherAndMuteStopsIt)
{
    auto teacher = Speaking(1001);
    auto student = Speaking(1002);
    // The teacher listens only: the first speaker is then the one who speaks.
    MuteMicrophone(*teacher, true);
    ASSERT_TRUE(teacher->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "volume" && e.uid == 1002 && LevelOf(e, 0) < 0 && LevelOf(e, 1002) > 0;
    })) << broker_->Log();
    // The tone sits at half of full scale; Opus keeps it about there. The
    // level is a peak, so one late packet on a loaded machine can lift a
    // single report: the median of several is what is checked.
    std::vector<int> levels;
    ASSERT_TRUE(WaitUntil([&] {
        levels.clear();
        for (const RtcEvent& e : teacher->events.Events("volume"))
            if (LevelOf(e, 1002) > 0)
                levels.push_back(LevelOf(e, 1002));
        return levels.size() >= 7;
    }));
    std::nth_element(levels.begin(), levels.begin() + 3, levels.begin() + 7);
    EXPECT_NEAR(levels[3], 128, 25) << ::testing::PrintToString(levels);
    EXPECT_EQ(teacher->engine->AudioReceivers(), std::vector<unsigned>{1002});
    // Nothing is lost on loopback.
    ASSERT_TRUE(Has(teacher->events, "audio-quality", 1002, kQualityExcellent));
    const RtcEvent quality = teacher->events.Events("audio-quality").back();
    EXPECT_EQ(quality.b, audio_rtp::kJitterMs);
    EXPECT_EQ(quality.c, 0);
    // The student's meter shows its own microphone.
    ASSERT_TRUE(Speaks(student->events, 0, 100));

    // What the teacher hears follows the student's microphone volume.
    auto* audio = Query<AudioDeviceManager>(*student->engine, kAudioDeviceManagerId);
    audio->SetRecordingDeviceVolume(51);  // a fifth
    teacher->events.Clear();
    ASSERT_TRUE(teacher->events.WaitFor([](const RtcEvent& e) {
        return e.kind == "volume" && LevelOf(e, 1002) > 0 && LevelOf(e, 1002) < 45;
    })) << teacher->events.Events("volume").back().text;
    audio->Release();

    MuteMicrophone(*student, true);
    ASSERT_TRUE(Has(teacher->events, "mute-audio", 1002, 1));
    teacher->events.Clear();
    ASSERT_TRUE(teacher->events.WaitForCount("volume", 4));
    for (const RtcEvent& e : teacher->events.Events("volume"))
        EXPECT_LT(LevelOf(e, 1002), 0) << e.text;

    // Unmuted, it is heard again.
    MuteMicrophone(*student, false);
    EXPECT_TRUE(Speaks(teacher->events, 1002));
}

TEST_F(RtcAudioTest, ALeavingMemberFreesItsReceiverAndALateJoinerIsHeardWithinASecond)
{
    auto teacher = Speaking(1001);
    auto student = Speaking(1002);
    ASSERT_TRUE(Speaks(teacher->events, 1002));
    ASSERT_TRUE(Speaks(student->events, 1001));

    ASSERT_EQ(student->engine->LeaveChannel(), kRtcOk);
    ASSERT_TRUE(Has(teacher->events, "user-offline", 1002));
    EXPECT_TRUE(WaitUntil([&] { return teacher->engine->AudioReceivers().empty(); }));
    EXPECT_EQ(student->engine->AudioPort(), 0);

    auto late = Make();
    late->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_EQ(late->engine->JoinChannel("ck-1003", kChannel, nullptr, 1003), kRtcOk);
    ASSERT_TRUE(late->events.WaitFor("joined"));
    const Clock::time_point joined = Clock::now();
    ASSERT_TRUE(Speaks(teacher->events, 1003));
    const auto heard_after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - joined);
    EXPECT_LT(heard_after.count(), 1000);
    EXPECT_TRUE(Speaks(late->events, 1001, 1, 1000));
}

TEST_F(RtcAudioTest, AConfiguredMediaPortIsUsedAndAWildcardAddressAnnouncesTheRouteToTheBroker)
{
    // A port nobody holds now.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    const int port = ntohs(address.sin_port);

    auto teacher = Make();
    teacher->engine = MakeEngine(&teacher->events, broker_->Port(), [port](RtcEngineContext& context) {
        context.media_host = "0.0.0.0";
        context.media_port = port;
    });
    teacher->parameters->Release();
    teacher->parameters = Query<RtcParameters>(*teacher->engine, kParameterEngineId);
    teacher->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, 1001), kRtcOk);
    ASSERT_TRUE(teacher->events.WaitFor("joined"));
    EXPECT_EQ(teacher->engine->AudioPort(), port);
    auto student = Speaking(1002);
    // Announced as 127.0.0.1, so its packets are taken as the teacher's.
    EXPECT_TRUE(Speaks(student->events, 1001));
    EXPECT_TRUE(Speaks(teacher->events, 1002));
    // The first packets may come before the teacher's presence does; once it
    // is known, none is dropped.
    const auto dropped = student->engine->DroppedAudioPackets();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(student->engine->DroppedAudioPackets(), dropped);

    // The port is taken now: a second engine on it joins without sound and says why.
    RtcEventRecorder events;
    EnginePtr other = MakeEngine(&events, broker_->Port(), [port](RtcEngineContext& context) {
        context.media_host = "0.0.0.0";
        context.media_port = port;
    });
    ASSERT_EQ(other->JoinChannel("ck-1003", kChannel, nullptr, 1003), kRtcOk);
    EXPECT_TRUE(
        events.WaitFor([](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorMediaFailed; }));
    EXPECT_TRUE(events.WaitFor("joined"));
    EXPECT_EQ(other->AudioPort(), 0);
}

TEST_F(RtcAudioTest, PacketsFromAddressesNoMemberAnnouncedAreDropped)
{
    auto teacher = Speaking(1001);
    auto student = Speaking(1002);
    ASSERT_TRUE(Speaks(teacher->events, 1002));
    const int port = teacher->engine->AudioPort();
    ASSERT_GT(port, 0);
    const uint64_t before = teacher->engine->DroppedAudioPackets();
    // The student's own address, but another port, counts as a stranger.
    SendFrom(0, port, 5);
    EXPECT_TRUE(WaitUntil([&] { return teacher->engine->DroppedAudioPackets() >= before + 5; }));
    MuteMicrophone(*student, true);
    ASSERT_TRUE(Has(teacher->events, "mute-audio", 1002, 1));
    teacher->events.Clear();
    SendFrom(0, port, 50);
    ASSERT_TRUE(teacher->events.WaitForCount("volume", 4));
    for (const RtcEvent& e : teacher->events.Events("volume"))
        EXPECT_LT(LevelOf(e, 1002), 0) << e.text;
}

TEST_F(RtcAudioTest, APeersAnnouncedAddressIsTakenOnlyWhenNumeric)
{
    auto teacher = Speaking(1001);
    // A member's presence as a client of another make could write it.
    auto announce = [&](const std::string& host) {
        QProcess publish;
        const std::string state =
            R"({"uid":1003,"audioMuted":false,"media":{"host":")" + host + R"(","ports":{"audio":40123}}})";
        const std::string user = call_topics::CallUser(kChannel, 1003);
        publish.start(QStringLiteral("mosquitto_pub"),
                      {QStringLiteral("-p"), QString::number(broker_->Port()), QStringLiteral("-i"),
                       QString::fromStdString(sigsdk::ClientIds::Call(user)), QStringLiteral("-u"),
                       QString::fromStdString(user), QStringLiteral("-P"), QStringLiteral("ck-1003"),
                       QStringLiteral("-r"), QStringLiteral("-t"),
                       QString::fromStdString(call_topics::Member(kChannel, 1003)), QStringLiteral("-m"),
                       QString::fromStdString(state)});
        return publish.waitForFinished(5000) && publish.exitCode() == 0;
    };
    ASSERT_TRUE(announce("media.example"));
    ASSERT_TRUE(Has(teacher->events, "user-joined", 1003));
    EXPECT_TRUE(teacher->engine->AudioReceivers().empty());
    ASSERT_TRUE(announce("127.0.0.1"));
    EXPECT_TRUE(WaitUntil([&] { return teacher->engine->AudioReceivers() == std::vector<unsigned>{1003}; }));
}

TEST_F(RtcAudioTest, AFailingPipelineReportsAnErrorAndTheRestOfTheCallGoesOn)
{
    // Devices that cannot open: a sound card the machine does not have.
    const DeviceEntry standard_speaker =
        DeviceCatalog::TestDevice(DeviceKind::kSpeaker, "test-speaker", "Test speaker");
    const DeviceEntry standard_microphone =
        DeviceCatalog::TestDevice(DeviceKind::kMicrophone, "test-microphone", "Test microphone");
    DeviceCatalog::Instance().SetTestEntries(
        DeviceKind::kSpeaker, {standard_speaker, {"broken-speaker", "Broken", "alsasink", "hw:97,0", true}});
    DeviceCatalog::Instance().SetTestEntries(
        DeviceKind::kMicrophone,
        {standard_microphone, {"broken-microphone", "Broken", "alsasrc", "hw:97,0", true}});

    auto teacher = Make();
    auto student = Make();
    auto* teacher_audio = Query<AudioDeviceManager>(*teacher->engine, kAudioDeviceManagerId);
    auto* student_audio = Query<AudioDeviceManager>(*student->engine, kAudioDeviceManagerId);
    ASSERT_EQ(teacher_audio->SetPlaybackDevice("broken-speaker"), kRtcOk);
    ASSERT_EQ(student_audio->SetRecordingDevice("broken-microphone"), kRtcOk);
    for (auto* member : {teacher.get(), student.get()})
        member->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
    ASSERT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, 1001), kRtcOk);
    ASSERT_EQ(student->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcOk);

    auto device_error = [](const RtcEvent& e) { return e.kind == "error" && e.a == kRtcErrorDeviceFailed; };
    EXPECT_TRUE(teacher->events.WaitFor(device_error));  // cannot play the student
    EXPECT_TRUE(student->events.WaitFor(device_error));  // cannot capture
    // The teacher's microphone still reaches the student, and the call holds.
    EXPECT_TRUE(Speaks(student->events, 1001));
    MuteMicrophone(*student, true);
    EXPECT_TRUE(Has(teacher->events, "mute-audio", 1002, 1));
    EXPECT_EQ(teacher->events.Count("left") + teacher->events.Count("connection-lost"), 0u);
    EXPECT_TRUE(teacher->engine->AudioReceivers().empty());

    // Another speaker chosen in the call plays the student from then on.
    MuteMicrophone(*student, false);
    ASSERT_EQ(student_audio->SetRecordingDevice("test-microphone"), kRtcOk);
    ASSERT_EQ(teacher_audio->SetPlaybackDevice("test-speaker"), kRtcOk);
    EXPECT_TRUE(Speaks(teacher->events, 1002));
    EXPECT_EQ(teacher->engine->AudioReceivers(), std::vector<unsigned>{1002});
    teacher_audio->Release();
    student_audio->Release();
    UseTestDevicesOnly();
}

TEST_F(RtcAudioTest, TearingACallDownFreesEveryPipelineThreadAndSocket)
{
    // Idle threads of GStreamer's pool would stay for a while; none are kept.
    g_thread_pool_set_max_unused_threads(0);
    auto teacher = Make();
    auto student = Make();
    // Sound and pictures both ways.
    auto call = [&] {
        const size_t left = teacher->events.Count("left");
        for (auto* member : {teacher.get(), student.get()}) {
            member->parameters->SetObject("che.audio.volume_indication", R"({"interval":100,"smooth":3})");
            member->engine->EnableVideo();
        }
        ASSERT_EQ(teacher->engine->JoinChannel("ck-1001", kChannel, nullptr, 1001), kRtcOk);
        ASSERT_EQ(student->engine->JoinChannel("ck-1002", kChannel, nullptr, 1002), kRtcOk);
        ASSERT_TRUE(Speaks(teacher->events, 1002));
        ASSERT_TRUE(Speaks(student->events, 1001));
        ASSERT_TRUE(WaitUntil([&] {
            return teacher->engine->VideoFramesOf(1002) > 0 && student->engine->VideoFramesOf(1001) > 0;
        }));
        teacher->engine->LeaveChannel();
        student->engine->LeaveChannel();
        ASSERT_TRUE(teacher->events.WaitForCount("left", left + 1));
        ASSERT_TRUE(student->events.WaitForCount("left", left + 1));
    };
    // The first call starts what a process keeps for good (GStreamer's
    // clock thread, its plugin registry).
    call();
    const int threads = Threads();
    const int sockets = Sockets();
    call();
    EXPECT_TRUE(WaitUntil([&] { return Threads() <= threads && Sockets() <= sockets; }))
        << Threads() << " threads, were " << threads << "; " << Sockets() << " sockets, were " << sockets;
    EXPECT_EQ(teacher->engine->AudioPort(), 0);
    EXPECT_TRUE(teacher->engine->AudioReceivers().empty());
    EXPECT_EQ(teacher->engine->VideoPort(), 0);
    EXPECT_TRUE(teacher->engine->VideoReceivers().empty());
    EXPECT_FALSE(teacher->engine->PreviewRunning());
}

}  // namespace
}  // namespace velqo::test
