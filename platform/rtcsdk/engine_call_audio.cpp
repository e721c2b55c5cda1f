// The engine's part of the call's audio: the channel it travels on, one
// receiver per member, and their playback gains. Under the engine's lock
// unless said otherwise.
#include "platform/rtcsdk/audio_receiver.h"
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/rtc_errors.h"

namespace velqo::rtcsdk {

namespace {

constexpr char kAudio[] = "audio";

// From the share of packets lost.
int QualityOfLoss(int lost_percent)
{
    if (lost_percent < 1)
        return kQualityExcellent;
    if (lost_percent < 3)
        return kQualityGood;
    if (lost_percent < 8)
        return kQualityPoor;
    if (lost_percent < 15)
        return kQualityBad;
    return kQualityVeryBad;
}

}  // namespace

void EngineCore::OpenAudio()
{
    CloseAudio();
    // Bound to a wildcard address, the socket sends from the address of the
    // route towards the broker: that is the one to announce.
    const std::string route = MediaSocket::RouteTowards(context_.broker_host, context_.broker_port);
    const std::string host = context_.media_host.empty() ? route : context_.media_host;
    const bool wildcard = host == "0.0.0.0" || host == "::";
    auto audio = std::make_shared<MediaChannel>();
    std::string error = "no route towards the broker " + context_.broker_host;
    if (host.empty() || (wildcard && route.empty()) || !audio->Open(host, context_.media_port, &error)) {
        Log("no audio in the call: " + error);
        Emit([error](IRtcEngineEventHandler& h) { h.OnError(kRtcErrorMediaFailed, error.c_str()); });
        return;
    }
    audio_host_ = wildcard ? route : audio->Local().host;
    Log("audio on " + audio_host_ + ":" + std::to_string(audio->Local().port));
    audio_ = std::move(audio);
}

// The microphone must have stopped sending before (UpdateMicrophone).
void EngineCore::CloseAudio()
{
    if (!audio_)
        return;
    audio_->Close();
    audio_.reset();
    muted_members_.clear();
}

DeviceGain EngineCore::PlaybackGainOf(uint32_t uid) const
{
    DeviceGain gain = GainOf(DeviceKind::kSpeaker);
    auto muted = remote_audio_muted_.find(uid);
    if (muted != remote_audio_muted_.end() && muted->second)
        gain.mute = true;
    return gain;
}

void EngineCore::ApplyPlaybackGains()
{
    if (!audio_)
        return;
    audio_->ForEachReceiver([this](uint32_t uid, MediaReceiver& receiver) {
        static_cast<AudioReceiver&>(receiver).SetGain(PlaybackGainOf(uid));
    });
}

std::unique_ptr<MediaReceiver> EngineCore::MakeAudioReceiver(uint32_t uid)
{
    // Without a speaker the sound is still decoded: its level says who speaks.
    DeviceEntry speaker;
    if (!CurrentDevice(DeviceKind::kSpeaker, &speaker))
        speaker = DeviceCatalog::TestDevice(DeviceKind::kSpeaker, std::string(), std::string());
    auto receiver = std::make_unique<AudioReceiver>();
    std::weak_ptr<EngineCore> self = weak_from_this();
    std::string error;
    const int interval = LevelInterval();
    if (!receiver->Start(
            speaker, interval, PlaybackGainOf(uid),
            [self, uid](const std::string& message) {
                if (auto core = self.lock())
                    core->DeviceError("the audio of " + std::to_string(uid) + " cannot play: " + message);
            },
            &error)) {
        DeviceError("the audio of " + std::to_string(uid) + " cannot play: " + error);
        return nullptr;
    }
    receiver->SetSenderMuted(muted_members_.count(uid) > 0);
    return receiver;
}

void EngineCore::RebuildAudioReceivers()
{
    if (!audio_)
        return;
    for (uint32_t uid : audio_->Members())
        audio_->SetReceiver(uid, MakeAudioReceiver(uid));
}

// A member whose audio did not come (muted, or gone quiet) is not reported.
// The delay is what the receiver holds back; the path itself is not timed.
void EngineCore::ReportAudioQuality()
{
    if (!audio_)
        return;
    for (const auto& [uid, window] : audio_->TakeReceptions()) {
        if (window.expected == 0)
            continue;
        const int lost = window.LostPercent();
        Emit([uid = uid, lost](IRtcEngineEventHandler& h) {
            h.OnAudioQuality(uid, QualityOfLoss(lost), static_cast<unsigned short>(audio_rtp::kJitterMs),
                             static_cast<unsigned short>(lost));
        });
    }
}

// On the event loop: a member's presence changed.
void EngineCore::UpdateMemberMedia(uint32_t uid, const MemberState& before, const MemberState& now)
{
    Lock lock(mutex_);
    if (!audio_)
        return;
    if (now.audio_muted)
        muted_members_.insert(uid);
    else
        muted_members_.erase(uid);
    const MediaEndpoint address = now.media.Of(kAudio);
    if (!(address == before.media.Of(kAudio))) {
        if (address.port == 0)
            audio_->RemoveMember(uid);
        else
            audio_->SetMember(uid, address, MakeAudioReceiver(uid));
    }
    // A member who mutes stops speaking now, not when its level ages out.
    audio_->ForEachReceiver([uid, muted = now.audio_muted](uint32_t each, MediaReceiver& receiver) {
        if (each == uid)
            static_cast<AudioReceiver&>(receiver).SetSenderMuted(muted);
    });
}

}  // namespace velqo::rtcsdk
