#include "platform/rtcsdk/audio_receiver.h"

#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/opus_hold.h"
#include "platform/rtcsdk/rtp_header.h"

#include <gst/gst.h>

namespace velqo::rtcsdk {

namespace {

constexpr int kMaxHoleFrames = 1000 / audio_rtp::kFrameMs;
// Opus packs at most 120 ms into a packet.
constexpr uint32_t kMostPacketSamples = audio_rtp::kClockRate / 1000 * 120;

RtpSource::Decoding Decoding()
{
    return {audio_rtp::RtpCaps(), audio_rtp::DecoderText(), audio_rtp::DepayloaderText(),
            audio_rtp::kJitterMs};
}

// One of the decoder's counts (0 without it).
uint64_t DecoderCount(GstElement* decoder, const char* field)
{
    GstStructure* stats = nullptr;
    if (decoder)
        g_object_get(decoder, "stats", &stats, nullptr);
    guint64 count = 0;
    if (stats) {
        gst_structure_get_uint64(stats, field, &count);
        gst_structure_free(stats);
    }
    return count;
}

}  // namespace

AudioReceiver::~AudioReceiver()
{
    rtp_.Detach();
    meter_.Uninstall();
    pipeline_.Stop();
}

bool AudioReceiver::Start(const DeviceEntry& speaker, int interval_ms, DeviceGain gain,
                          GstPipeline::ErrorHandler on_error, std::string* error)
{
    // Late packets are dropped rather than queued: old audio is worth
    // nothing. The gain takes the decoder's sound as it is; what the
    // speaker needs comes after it.
    const std::string text = rtp_.Text(Decoding(), 65536) + " ! volume name=gain ! " + Converter(speaker) +
                             GstPipeline::DeviceElement(speaker, false);
    if (!pipeline_.Build(text, &speaker, error))
        return false;
    AnnounceOpusHold(pipeline_.Element("decoder"));
    // Before the gain: a member muted here still shows as speaking.
    meter_.Install(pipeline_.Element("gain"), "sink", interval_ms, [this](double peak) {
        level_ = VolumeOfPeak(peak);
        level_at_ = Clock::now().time_since_epoch().count();
    });
    pipeline_.SetErrorHandler(std::move(on_error));
    ApplyDeviceGain(pipeline_, gain);
    if (!pipeline_.Play(error))
        return false;
    if (!rtp_.Attach(pipeline_, Decoding())) {
        *error = "the audio's packets cannot be fed to its pipeline";
        return false;
    }
    return true;
}

void AudioReceiver::Push(const uint8_t* data, size_t size)
{
    if (rtp_.Push(data, size))
        ++packets_;
}

void AudioReceiver::PushTimed(const uint8_t* data, size_t size, Clock::time_point timed_at)
{
    MarkMissing(data, size, timed_at);
    if (rtp_.PushTimed(data, size, timed_at))
        ++packets_;
}

// A link's jitter buffer hands on what came, in order, and nothing for
// what did not: the decoder is told of the hole so it fills it (from the
// next packet's redundancy, or by concealment) instead of skipping it.
void AudioReceiver::MarkMissing(const uint8_t* data, size_t size, Clock::time_point timed_at)
{
    if (size < rtp_header::kSize)
        return;
    const int sequence = rtp_header::Sequence(data);
    const uint32_t timestamp = rtp_header::Timestamp(data);
    const bool first = last_sequence_ < 0;
    const int missing = first ? 0 : ((sequence - last_sequence_ - 1) & 0xFFFF);
    const uint32_t span = timestamp - last_timestamp_;
    last_sequence_ = sequence;
    last_timestamp_ = timestamp;
    if (first)
        return;
    // More than a second lost is a new start, not a hole to fill.
    if (missing > kMaxHoleFrames) {
        expected_ += packet_samples_;
        arrived_ += packet_samples_;
        return;
    }
    // The span since the last packet is its sound and that of those that
    // never came, the same each (the sender changes it seldom: 40 ms, or
    // 60 ms on a narrow way). A packet's own is counted at the next.
    const uint32_t each = span / static_cast<uint32_t>(missing + 1);
    if (each > 0 && each <= kMostPacketSamples)
        packet_samples_ = each;
    expected_ += uint64_t{packet_samples_} * static_cast<uint64_t>(missing + 1);
    arrived_ += packet_samples_;
    if (missing == 0)
        return;
    const auto gap_ns =
        static_cast<int64_t>(packet_samples_) * missing * 1000000000LL / audio_rtp::kClockRate;
    rtp_.MarkGap(timed_at, std::chrono::nanoseconds(gap_ns));
}

void AudioReceiver::SetGain(DeviceGain gain)
{
    ApplyDeviceGain(pipeline_, gain);
}

void AudioReceiver::SetInterval(int interval_ms)
{
    meter_.SetInterval(interval_ms);
}

unsigned AudioReceiver::Level(std::chrono::milliseconds max_age) const
{
    const Clock::time_point at{Clock::duration(level_at_.load())};
    return !sender_muted_ && Clock::now() - at <= max_age ? level_.load() : 0;
}

uint64_t AudioReceiver::DecodedPackets() const
{
    return DecoderCount(pipeline_.Element("decoder"), "num-pushed");
}

AudioReceiver::Played AudioReceiver::PlayedSound() const
{
    Played played;
    played.expected_samples = expected_;
    played.arrived_samples = arrived_;
    played.made_up_samples = DecoderCount(pipeline_.Element("decoder"), "plc-num-samples");
    return played;
}

}  // namespace velqo::rtcsdk
