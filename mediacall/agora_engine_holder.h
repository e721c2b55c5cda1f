#pragma once

#include "platform/rtcsdk/rtc_engine.h"

#include <functional>
#include <memory>
#include <string>

namespace velqo {

namespace rtcsdk {
class IRtcEngineEventHandler;
class RtcParameters;
}  // namespace rtcsdk

// What the call engine remembers of the call; only the recording flag is
// read back.
struct AgoraCallRecord {
    std::string channel;
    int video_enabled = 0;
    int audio_enabled = 1;
    int local_audio_muted = 0;
    // The user's own microphone switch (MuteLocalAudio), which a listener
    // made a broadcaster again keeps.
    bool microphone_switched_off = false;
    int local_video_muted = 0;
    int remote_audio_muted = 0;
    int remote_video_muted = 0;
    int channel_profile = 0;
    bool recording = false;
};

// The SDK engine object of the process, the call record and the flag that
// the SDK was initialised (set once, never cleared: the SDK is initialised
// at most once per holder). Every call engine operation reaches the SDK
// through Get. The process has one holder; tests make their own, each
// standing for a fresh process.
class AgoraEngineHolder {
public:
    using EngineMaker = std::function<rtcsdk::RtcEngine*()>;

    static AgoraEngineHolder& Process();

    // context: where the engine finds its broker and its timings (its
    // handler and app id are set by Get).
    explicit AgoraEngineHolder(rtcsdk::RtcEngineContext context = DefaultContext(),
                               EngineMaker maker = &rtcsdk::CreateRtcEngine);
    ~AgoraEngineHolder();
    AgoraEngineHolder(const AgoraEngineHolder&) = delete;
    AgoraEngineHolder& operator=(const AgoraEngineHolder&) = delete;

    // Creates the record and the SDK engine object when missing and, when
    // app_id is not empty and the SDK was never initialised, initialises it
    // (with the process-wide event handler) and makes the one-time settings.
    rtcsdk::RtcEngine* Get(const std::string& app_id);
    rtcsdk::RtcEngine* Engine() const { return engine_; }
    AgoraCallRecord* Record() const { return record_.get(); }
    bool Initialized() const { return initialized_; }

    // The parameter interface (null without one); freed by Release.
    rtcsdk::RtcParameters* Parameters();

    // Releases the SDK engine object and drops the record.
    void ReleaseEngine();

    // The broker of FindRtcBrokerAddress, the SDK's default timings.
    static rtcsdk::RtcEngineContext DefaultContext();

private:
    void InitializeOnce(const std::string& app_id);

    rtcsdk::RtcEngineContext context_;
    EngineMaker maker_;
    rtcsdk::RtcEngine* engine_ = nullptr;
    std::unique_ptr<AgoraCallRecord> record_;
    bool initialized_ = false;
};

}  // namespace velqo
