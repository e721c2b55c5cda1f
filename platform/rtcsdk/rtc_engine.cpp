#include "platform/rtcsdk/rtc_engine.h"

#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/rtc_interfaces.h"

namespace velqo::rtcsdk {

RtcEngine::RtcEngine() : core_(std::make_shared<EngineCore>()) {}

RtcEngine::~RtcEngine()
{
    core_->Shutdown();
}

void RtcEngine::Release(bool)
{
    delete this;
}

int RtcEngine::Initialize(const RtcEngineContext& context)
{
    return core_->Initialize(context);
}

int RtcEngine::QueryInterface(int id, void** result)
{
    if (!result)
        return kRtcInvalidArgument;
    *result = nullptr;
    switch (id) {
        case kAudioDeviceManagerId:
            *result = new AudioDeviceManager(core_);
            return kRtcOk;
        case kVideoDeviceManagerId:
            *result = new VideoDeviceManager(core_);
            return kRtcOk;
        case kParameterEngineId:
            *result = new RtcParameters(core_);
            return kRtcOk;
        default:
            return kRtcNotSupported;
    }
}

int RtcEngine::JoinChannel(const char* key, const char* channel, const char*, unsigned uid)
{
    return core_->JoinChannel(key ? key : "", channel ? channel : "", uid);
}

int RtcEngine::LeaveChannel()
{
    return core_->LeaveChannel();
}

int RtcEngine::SetChannelProfile(int profile)
{
    return core_->SetChannelProfile(profile);
}

int RtcEngine::SetClientRole(int role)
{
    return core_->SetClientRole(role);
}

int RtcEngine::StartEchoTest()
{
    return core_->SetEchoTest(true);
}

int RtcEngine::StopEchoTest()
{
    return core_->SetEchoTest(false);
}

int RtcEngine::EnableLastmileTest()
{
    return core_->SetLastmileTest(true);
}

int RtcEngine::DisableLastmileTest()
{
    return core_->SetLastmileTest(false);
}

int RtcEngine::EnableVideo()
{
    return core_->SetVideoEnabled(true);
}

int RtcEngine::DisableVideo()
{
    return core_->SetVideoEnabled(false);
}

int RtcEngine::StartPreview()
{
    return core_->SetPreview(true);
}

int RtcEngine::StopPreview()
{
    return core_->SetPreview(false);
}

int RtcEngine::SetVideoProfile(int profile, bool swap_width_and_height)
{
    return core_->SetVideoProfile(profile, swap_width_and_height);
}

int RtcEngine::SetupLocalVideo(const VideoCanvas& canvas)
{
    return core_->SetupLocalVideo(canvas);
}

int RtcEngine::SetupRemoteVideo(const VideoCanvas& canvas)
{
    return core_->SetupRemoteVideo(canvas);
}

int RtcEngine::EnableAudio()
{
    return core_->SetAudioEnabled(true);
}

int RtcEngine::DisableAudio()
{
    return core_->SetAudioEnabled(false);
}

int RtcEngine::SetAudioProfile(int profile, int scenario)
{
    return core_->SetAudioProfile(profile, scenario);
}

std::vector<ParameterCall> RtcEngine::ParameterLog() const
{
    return core_->ParameterLog();
}

bool RtcEngine::PreviewRunning() const
{
    return core_->PreviewRunning();
}

bool RtcEngine::RecordingRunning() const
{
    return core_->RecordingRunning();
}

bool RtcEngine::PlaybackTestRunning() const
{
    return core_->SpeakerTestRunning();
}

unsigned RtcEngine::LocalUid() const
{
    return core_->LocalUid();
}

int RtcEngine::AudioPort() const
{
    return core_->AudioPort();
}

std::vector<unsigned> RtcEngine::AudioReceivers() const
{
    return core_->AudioReceivers();
}

uint64_t RtcEngine::DroppedAudioPackets() const
{
    return core_->DroppedAudioPackets();
}

int RtcEngine::VideoPort() const
{
    return core_->VideoPort();
}

std::vector<unsigned> RtcEngine::VideoReceivers() const
{
    return core_->VideoReceivers();
}

uint64_t RtcEngine::DroppedVideoPackets() const
{
    return core_->DroppedVideoPackets();
}

uint64_t RtcEngine::VideoFramesOf(unsigned uid) const
{
    return core_->VideoFramesOf(uid);
}

int RtcEngine::VideoTargetBitrate() const
{
    return core_->VideoTargetBitrate();
}

int RtcEngine::VideoSentBitrate() const
{
    return core_->VideoSentBitrate();
}

bool RtcEngine::VideoPaused() const
{
    return core_->VideoPaused();
}

RtcEngine::AudioPlayed RtcEngine::AudioPlayedOf(unsigned uid) const
{
    return core_->AudioPlayedOf(uid);
}

void RtcEngine::SetVideoSendLoss(double probability)
{
    core_->SetVideoSendLoss(probability);
}

RtcEngine* CreateRtcEngine()
{
    return new RtcEngine;
}

}  // namespace velqo::rtcsdk
