// The engine's media channels in a call, one per kind of media, and what
// they tell of the network. Under the engine's lock unless said otherwise.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_rtp.h"

#include <algorithm>
#include <iterator>

namespace velqo::rtcsdk {

namespace {

// From the share of packets lost and the jitter of their arrival: the
// worse of the two grades.
int QualityOf(int lost_percent, int jitter_ms)
{
    struct Step {
        int lost_below;
        int jitter_below;
        int quality;
    };
    constexpr Step kSteps[] = {
        {1, 30, kQualityExcellent}, {3, 60, kQualityGood}, {8, 100, kQualityPoor}, {15, 200, kQualityBad}};
    int by_loss = kQualityVeryBad;
    int by_jitter = kQualityVeryBad;
    for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it) {
        if (lost_percent < it->lost_below)
            by_loss = it->quality;
        if (jitter_ms < it->jitter_below)
            by_jitter = it->quality;
    }
    return std::max(by_loss, by_jitter);
}

}  // namespace

void EngineCore::OpenMedia()
{
    CloseMedia();
    if (context_.media_links)
        return OpenLinks();
    // Bound to a wildcard address, the sockets send from the address of the
    // route towards the broker: that is the one to announce.
    const std::string route = MediaSocket::RouteTowards(context_.broker_host, context_.broker_port);
    const std::string host = context_.media_host.empty() ? route : context_.media_host;
    const bool wildcard = host == "0.0.0.0" || host == "::";
    if (host.empty() || (wildcard && route.empty())) {
        const std::string error = "no media in the call: no route towards the broker " + context_.broker_host;
        Log(error);
        Emit([error](IRtcEngineEventHandler& h) { h.OnError(kRtcErrorMediaFailed, error.c_str()); });
        return;
    }
    // A configured port is the audio's; the video takes the next one.
    audio_ = OpenChannel("audio", audio_rtp::kClockRate, host, context_.media_port);
    video_ = OpenChannel("video", video_rtp::kClockRate, host,
                         context_.media_port > 0 ? context_.media_port + 1 : 0);
    const auto& opened = audio_ ? audio_ : video_;
    if (opened)
        media_host_ = wildcard ? route : opened->Local().host;
}

std::shared_ptr<MediaChannel> EngineCore::OpenChannel(const char* kind, int clock_rate,
                                                      const std::string& host, int port)
{
    const bool sound = std::string(kind) == "audio";
    auto channel = std::make_shared<MediaChannel>(clock_rate, sound ? &audio_rtp::PacketSamples : nullptr);
    std::string error;
    if (!channel->Open(host, port, &error)) {
        error = std::string("no ") + kind + " in the call: " + error;
        Log(error);
        Emit([error](IRtcEngineEventHandler& h) { h.OnError(kRtcErrorMediaFailed, error.c_str()); });
        return nullptr;
    }
    Log(std::string(kind) + " on " + channel->Local().host + ":" + std::to_string(channel->Local().port));
    return channel;
}

// The microphone and camera must have stopped sending before.
void EngineCore::CloseMedia()
{
    if (links_)
        links_->CloseAll();
    links_.reset();
    rate_control_.End(std::chrono::steady_clock::now());
    for (auto* channel : {&audio_, &video_}) {
        if (*channel)
            (*channel)->Close();
        channel->reset();
    }
    muted_members_.clear();
    video_muted_members_.clear();
    left_members_.clear();
}

// A member whose media did not come (muted, or gone quiet) is not graded.
// Each member whose media came is told what arrived (a receiver report).
// The audio's delay is what the receiver holds back; the path itself is not
// timed.
int EngineCore::ReportMediaQuality()
{
    std::map<uint32_t, int> worst;
    std::map<uint32_t, RtpReception::Window> audio;
    std::map<uint32_t, RtpReception::Window> video;
    if (audio_) {
        audio = audio_->TakeReceptions();
        audio_->SendReports(uid_, audio);
    }
    if (video_) {
        video = video_->TakeReceptions();
        video_->SendReports(uid_, video);
    }
    if (links_) {
        // The sound's too: while our video pauses, the peers' reports on
        // our sound say when there is room for it again.
        for (const auto* windows : {&audio, &video})
            for (const auto& [uid, window] : *windows)
                if (window.expected > 0)
                    links_->SendReceiverReport(uid, windows == &audio ? "audio" : "video",
                                               {window.LostPercent() / 100.0, window.BitsPerSecond(),
                                                window.queue_delay_ms / 1000.0});
    }
    for (const auto& [uid, window] : audio) {
        if (window.expected == 0)
            continue;
        const int lost = window.LostPercent();
        const int quality = QualityOf(lost, window.jitter_ms);
        worst[uid] = std::max(worst[uid], quality);
        Emit([uid = uid, quality, lost](IRtcEngineEventHandler& h) {
            h.OnAudioQuality(uid, quality, static_cast<unsigned short>(audio_rtp::kJitterMs),
                             static_cast<unsigned short>(lost));
        });
    }
    for (const auto& [uid, window] : video)
        if (window.expected > 0)
            worst[uid] = std::max(worst[uid], QualityOf(window.LostPercent(), window.jitter_ms));
    int received = kQualityUnknown;
    for (const auto& [uid, quality] : worst) {
        received = std::max(received, quality);
        // What we send them is not reported back: its grade is unknown.
        Emit([uid = uid, quality = quality](IRtcEngineEventHandler& h) {
            h.OnNetworkQuality(uid, kQualityUnknown, quality);
        });
    }
    return received;
}

// What the members' receiver reports say of what we send: the worst of
// them (unknown without any). A member reports every tick of its own; two
// of ours without one and its last is stale.
int EngineCore::SentQuality() const
{
    const auto since = MediaChannel::Clock::now() - 2 * context_.quality_interval;
    int sent = kQualityUnknown;
    // Our video paused for want of room: the way is as bad as it gets
    // short of down (the member did not turn its camera off).
    if (links_ && rate_control_.Now().Paused())
        sent = kQualityVeryBad;
    if (links_) {
        for (const char* kind : {"audio", "video"})
            for (const auto& [uid, report] : links_->Reports(kind))
                if (report.reported)
                    sent = std::max(sent, QualityOf(static_cast<int>(report.fraction_lost * 100),
                                                    static_cast<int>(report.jitter_s * 1000)));
        return sent;
    }
    const std::pair<MediaChannel*, int> channels[] = {{audio_.get(), audio_rtp::kClockRate},
                                                      {video_.get(), video_rtp::kClockRate}};
    for (const auto& [channel, clock_rate] : channels) {
        if (!channel)
            continue;
        for (const auto& [uid, block] : channel->ReportsSince(since)) {
            const auto jitter_ms =
                static_cast<int>(uint64_t{block.jitter} * 1000 / static_cast<uint64_t>(clock_rate));
            sent = std::max(sent, QualityOf(block.LostPercent(), jitter_ms));
        }
    }
    return sent;
}

// On the event loop: a member's presence changed.
void EngineCore::UpdateMemberMedia(uint32_t uid, const MemberState& before, const MemberState& now)
{
    Lock lock(mutex_);
    UpdateMemberAudio(uid, before, now);
    UpdateMemberVideo(uid, before, now);
    if (links_)
        UpdateMemberLink(uid);
}

}  // namespace velqo::rtcsdk
