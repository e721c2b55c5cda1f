#pragma once

#include "platform/rtcsdk/audio_pipelines.h"
#include "platform/rtcsdk/call_session.h"
#include "platform/rtcsdk/camera_capture.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/media_channel.h"
#include "platform/rtcsdk/peer_links.h"
#include "platform/rtcsdk/relay_credentials.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/rate_orchestrator.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/rtcsdk/video_view.h"
#include "platform/sigsdk/address_watch.h"
#include "platform/sigsdk/event_loop.h"

#include <QJsonValue>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

class LastmileProbe;

// Everything behind one RtcEngine and the interfaces it hands out. Calls
// come on the client's threads and take the engine's lock; the call's
// broker session lives on the event loop; events are posted to the loop and
// delivered without any lock held, so a handler may call the engine again.
class EngineCore final : public CallListener,
                         private RateOrchestrator::Engine,
                         public std::enable_shared_from_this<EngineCore> {
public:
    using Event = std::function<void(IRtcEngineEventHandler&)>;

    EngineCore();
    ~EngineCore();

    // Ends media, calls and the event thread; later calls do nothing. The
    // program's end runs it on the engines never released.
    void Shutdown();
    int Initialize(const RtcEngineContext& context);
    bool Initialized() const;

    int JoinChannel(const std::string& key, const std::string& channel, unsigned uid);
    int LeaveChannel();
    int SetChannelProfile(int profile);
    int SetClientRole(int role);
    int SetEchoTest(bool on);
    int SetLastmileTest(bool on);
    int SetVideoEnabled(bool on);
    int SetPreview(bool on);
    int SetVideoProfile(int profile, bool swap);
    int SetupLocalVideo(const VideoCanvas& canvas);
    int SetupRemoteVideo(const VideoCanvas& canvas);
    int SetAudioEnabled(bool on);
    int SetAudioProfile(int profile, int scenario);

    // Parameters: one setting (value as JSON) and the record of the call.
    int SetParameter(const std::string& key, const QJsonValue& value);
    void LogParameter(ParameterCall call);
    std::vector<ParameterCall> ParameterLog() const;

    // Devices.
    std::vector<DeviceEntry> Enumerate(DeviceKind kind);
    int SetDevice(DeviceKind kind, const std::string& id);
    int GetDevice(DeviceKind kind, std::string* id);
    int SetVolume(DeviceKind kind, int volume);
    int GetVolume(DeviceKind kind, int* volume);
    int SetMute(DeviceKind kind, bool mute);
    int GetMute(DeviceKind kind, bool* mute);
    int StartSpeakerTest(const std::string& file);
    int StopSpeakerTest();

    bool PreviewRunning() const;
    bool RecordingRunning() const;
    bool SpeakerTestRunning() const;
    unsigned LocalUid() const;
    int AudioPort() const;
    std::vector<unsigned> AudioReceivers() const;
    uint64_t DroppedAudioPackets() const;
    int VideoPort() const;
    std::vector<unsigned> VideoReceivers() const;
    uint64_t DroppedVideoPackets() const;
    uint64_t VideoFramesOf(unsigned uid) const;
    void SetVideoSendLoss(double probability);
    int VideoTargetBitrate() const;
    int VideoSentBitrate() const;
    bool VideoPaused() const;
    RtcEngine::AudioPlayed AudioPlayedOf(unsigned uid) const;

    // CallListener, on the event loop.
    void CallJoined(bool rejoined, int elapsed_ms) override;
    void CallFailed(int code, const std::string& message) override;
    void CallInterrupted() override;
    void CallLost() override;
    void MemberJoined(uint32_t uid, int elapsed_ms) override;
    void MemberLeft(uint32_t uid, int reason) override;
    void MemberChanged(uint32_t uid, const MemberState& before, const MemberState& now) override;
    void PairMessage(uint32_t uid, const std::string& payload) override;
    bool MemberHeard(uint32_t uid) override;
    void MemberHeld(uint32_t uid, bool held) override;

private:
    using Lock = std::unique_lock<std::mutex>;

    static constexpr int kRoleAudience = 2;
    // Levels are measured and go out this often without indications.
    static constexpr int kDefaultLevelInterval = 1000;
    int LevelInterval() const
    {
        return indication_interval_ms_ > 0 ? indication_interval_ms_ : kDefaultLevelInterval;
    }

    void Emit(Event event);
    // From another thread: f runs on the loop, if the engine still lives.
    // The task holds the core by pointer, as every task of the loop does
    // (the loop stops before the core goes), never as an owner: a last
    // owner in a task would end the core, and its loop, on that loop.
    template <typename F>
    static void PostFrom(const std::weak_ptr<EngineCore>& self, F f)
    {
        if (auto core = self.lock())
            core->loop_.Post([core = core.get(), f = std::move(f)] { f(*core); });
    }
    void Log(const std::string& line) override;
    // Watches the machine's addresses from the first call on.
    void WatchAddresses();
    // On the loop: the call's broker link is made anew at once, and once it
    // is back every media link starts again over the new addresses.
    void AddressesChanged();
    // What the others are told, from the local switches.
    MemberState OwnState() const;
    void PushState();
    // Opens, switches or closes the devices the current state needs.
    void UpdateMicrophone();
    // The microphone runs for the call or the echo test, not only for a
    // recording: its level is indicated.
    bool MicrophoneHeard() const { return microphone_heard_ && monitor_.Running(); }
    // No local view, or one that can be seen (takes view_mutex_).
    bool LocalViewShown();
    bool SameRemoteView(const VideoCanvas& canvas) const;
    void UpdateCamera();
    // Tells the camera whether its frames are wanted for the own view.
    void UpdateViewFrames();
    // The call's media channels: opened with the join, closed with the call.
    void OpenMedia();
    // The channels over links to the others, and the links (empty).
    void OpenLinks();
    // Under the lock: uid's link and its place in both channels.
    void UpdateMemberLink(uint32_t uid);
    // RateOrchestrator::Engine: called under the lock on the loop.
    std::map<uint32_t, SendReport> Reports(const std::string& kind) override;
    Moments Sounds() override;
    Moments Pictures() override;
    void RefreshReports() override;
    void SetCalm(bool calm) override;
    bool Troubled() override;
    void NoteQueue(uint32_t uid) override;
    void SetVideoTarget(int bps) override;
    void SetVideoStep(const VideoStep& step) override;
    void SetSoundRate(int bps, int frame_ms) override;
    void SetSoundLoss(int percent) override;
    void SendWord(uint32_t uid, const std::string& kind, const PeerLinks::Reception& word) override;
    void SetWayQueued(bool queued) override;
    void StartInboundWatch() override;
    void RunAfter(std::chrono::milliseconds delay, std::function<void(RateTime now)> task) override;
    // The relay's credentials of this admission, for the next call's links:
    // {"username": ..., "password": ...}; expired ones are refused.
    int SetRelayCredentials(const QJsonValue& value);
    // The relays the next links use: none, with a warning, once their
    // credentials have expired.
    std::vector<std::string> RelaysWithCredentials();
    // No relay gave uid's link an address: its credentials were refused.
    void RelayMissing(uint32_t uid);
    void CloseMedia();
    std::shared_ptr<MediaChannel> OpenChannel(const char* kind, int clock_rate, const std::string& host,
                                              int port);
    // uid's receiver from the current speaker and gains (null when it
    // cannot play: the error is reported).
    std::unique_ptr<MediaReceiver> MakeAudioReceiver(uint32_t uid);
    void RebuildAudioReceivers();
    DeviceGain PlaybackGainOf(uint32_t uid) const;
    void ApplyPlaybackGains();
    // Each member's audio and video as received since the last report:
    // their quality events; returns the worst receiving grade.
    int ReportMediaQuality();
    // The grade of what we send, from the members' receiver reports.
    int SentQuality() const;
    void UpdateMemberAudio(uint32_t uid, const MemberState& before, const MemberState& now);
    void UpdateMemberVideo(uint32_t uid, const MemberState& before, const MemberState& now);
    // uid's video receiver, drawing in the window set for uid (null when it
    // cannot start: the error is reported).
    std::unique_ptr<MediaReceiver> MakeVideoReceiver(uint32_t uid);
    bool VideoHiddenOf(uint32_t uid) const;
    void ApplyVideoVisibility();
    // Whether the camera's pictures go to the others now.
    bool SendingVideo() const;
    void DetachRemoteViews();
    void UpdateMemberMedia(uint32_t uid, const MemberState& before, const MemberState& now);
    bool CurrentDevice(DeviceKind kind, DeviceEntry* entry);
    DeviceGain GainOf(DeviceKind kind) const;
    void ApplyGain(DeviceKind kind);
    void ScheduleTick(uint64_t generation);
    bool TicksWithQuality() const;
    void Tick();
    void ScheduleQuality(uint64_t generation);
    void ScheduleRateControl(uint64_t generation);
    void ScheduleInboundWatch(uint64_t generation);
    int StartRecording(const QJsonValue& value);
    void StopRecording();
    QSize OnFrame(const QImage& frame, QSize source);
    void DeviceError(const std::string& message);
    void EndCall(std::shared_ptr<CallSession> session);

    mutable std::mutex mutex_;
    bool initialized_ = false;
    bool shut_down_ = false;
    std::atomic<IRtcEngineEventHandler*> handler_{nullptr};
    RtcEngineContext context_;

    // Switches.
    int channel_profile_ = 0;
    int client_role_ = 1;
    int audio_profile_ = 0;
    int audio_scenario_ = 0;
    int video_profile_ = 20;
    bool video_swap_ = false;
    bool audio_enabled_ = true;
    bool video_enabled_ = false;
    bool local_audio_muted_ = false;
    bool local_video_muted_ = false;
    bool capture_enabled_ = true;
    bool send_video_ = true;
    std::atomic<bool> render_enabled_{true};
    bool mirror_ = true;
    int indication_interval_ms_ = 0;
    int indication_smooth_ = 3;
    std::map<unsigned, bool> remote_audio_muted_;
    std::map<unsigned, bool> remote_video_muted_;
    std::map<unsigned, VideoCanvas> remote_canvases_;
    std::string log_path_;
    std::vector<ParameterCall> parameter_log_;
    std::map<std::string, std::string> parameters_;

    // Devices.
    std::map<DeviceKind, std::string> current_;
    std::map<DeviceKind, std::set<std::string>> listed_;
    std::map<DeviceKind, DeviceGain> gains_;

    // Media.
    bool echo_test_ = false;
    bool preview_ = false;
    MicrophoneMonitor monitor_;
    MicrophoneRecorder recorder_;
    SpeakerTest speaker_test_;
    CameraCapture camera_;
    std::atomic<unsigned> local_level_{0};
    std::atomic<bool> microphone_heard_{false};
    // The audio channel the monitor's packets go to (none when it sends none).
    const void* monitor_audio_ = nullptr;
    std::atomic<bool> first_frame_pending_{false};
    std::chrono::steady_clock::time_point preview_started_;
    std::mutex view_mutex_;
    std::shared_ptr<VideoView::Handle> local_view_;
    std::unique_ptr<LastmileProbe> lastmile_;
    // Shared with the microphone pipeline's packet handler.
    std::shared_ptr<MediaChannel> audio_;
    std::shared_ptr<MediaChannel> video_;
    // The links to the others when the media goes over links.
    std::shared_ptr<PeerLinks> links_;
    // The video's target over links, from the peers' reports.
    static constexpr std::chrono::milliseconds kRateControlInterval{500};
    // On the loop under the lock, as the call's tasks run.
    RateOrchestrator rate_control_{*this};
    // The relay credentials an admission brought (empty: the configured ones).
    RelayCredentials relay_credentials_;
    std::string media_host_;  // announced
    // The members who say they are muted, for their receivers.
    std::set<unsigned> muted_members_;
    std::set<unsigned> video_muted_members_;
    // Members seen leaving this call: one that comes again is linked anew.
    std::set<unsigned> left_members_;
    // The windows the others' video is drawn in.
    std::map<unsigned, std::shared_ptr<VideoView::Handle>> remote_views_;

    // The call: in_call_ from JoinChannel to LeaveChannel; the sessions live
    // on the event loop.
    bool in_call_ = false;
    bool joined_ = false;
    std::string channel_;
    unsigned uid_ = 0;
    std::chrono::steady_clock::time_point joined_at_;
    std::shared_ptr<CallSession> call_;
    std::vector<std::shared_ptr<CallSession>> leaving_;
    // On the loop: an address change waits for the call's link.
    uint64_t address_timer_ = 0;
    bool relink_on_rejoin_ = false;
    sigsdk::AddressWatch address_watch_;
    uint64_t tick_generation_ = 0;
    uint64_t quality_generation_ = 0;

    mutable std::mutex log_mutex_;

    // Last: stopped first, so no task runs on a half-destroyed core.
    sigsdk::EventLoop loop_{false, "rtc events"};
};

}  // namespace velqo::rtcsdk
