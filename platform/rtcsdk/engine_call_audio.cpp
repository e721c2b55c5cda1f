// The engine's part of the call's audio: one receiver per member and
// their playback gains. Under the engine's lock unless said otherwise.
#include "platform/rtcsdk/audio_receiver.h"
#include "platform/rtcsdk/engine_core.h"

namespace velqo::rtcsdk {

namespace {

constexpr char kAudio[] = "audio";

}  // namespace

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
    receiver->SetTimed(links_ != nullptr);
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

// On the event loop, under the lock: a member's presence changed.
void EngineCore::UpdateMemberAudio(uint32_t uid, const MemberState& before, const MemberState& now)
{
    if (now.audio_muted)
        muted_members_.insert(uid);
    else
        muted_members_.erase(uid);
    if (!audio_)
        return;
    const MediaEndpoint address = now.media.Of(kAudio);
    // Over links, members come and go with their link, not their address.
    if (!audio_->Linked() && !(address == before.media.Of(kAudio))) {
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

RtcEngine::AudioPlayed EngineCore::AudioPlayedOf(unsigned uid) const
{
    Lock lock(mutex_);
    RtcEngine::AudioPlayed played;
    if (audio_)
        audio_->ForEachReceiver([&](uint32_t each, MediaReceiver& receiver) {
            if (each == uid) {
                const AudioReceiver::Played sound = static_cast<AudioReceiver&>(receiver).PlayedSound();
                played = {sound.expected_samples, sound.arrived_samples, sound.made_up_samples};
            }
        });
    return played;
}

}  // namespace velqo::rtcsdk
