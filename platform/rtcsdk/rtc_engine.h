#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

class EngineCore;
class IRtcEngineEventHandler;

struct RtcEngineContext {
    IRtcEngineEventHandler* event_handler = nullptr;
    const char* app_id = nullptr;  // 32 hexadecimal digits
    // Where the channels are: the broker the signalling stand-in uses.
    std::string broker_host = "127.0.0.1";
    int broker_port = 1883;
    // TLS to the broker when set: the CA file its certificate must come from.
    std::string broker_tls_ca_file;
    // How often the network quality and the last-mile quality are reported;
    // tests shorten them.
    std::chrono::milliseconds quality_interval{2000};
    // A join the broker has not answered by then fails.
    std::chrono::milliseconds join_timeout{10000};
    // A call whose connection went away is interrupted at once, and lost
    // when it is not back by then; it is tried again all the while.
    std::chrono::milliseconds connection_lost_after{10000};
    // Where the others send this member's media: a numeric address of this
    // machine (empty: the one it reaches the broker from) and the audio's
    // UDP port (0: any free one). Announced in the member's presence.
    std::string media_host;
    int media_port = 0;
    // Media over encrypted links that find their way through address
    // translation (ICE with these STUN and TURN servers), one per other
    // member, when set; media_host and media_port are then unused.
    bool media_links = false;
    std::string stun_server;                // "stun://host:port"
    std::vector<std::string> turn_servers;  // "turn://user:password@host:port"
    bool relay_only = false;                // only paths through a TURN relay
};

// Ids of the interfaces QueryInterface hands out.
enum RtcInterfaceId : int {
    kAudioDeviceManagerId = 1,
    kVideoDeviceManagerId = 2,
    kParameterEngineId = 3,
};

// How a video fills its window.
enum RtcRenderMode : int {
    kRenderHidden = 1,  // fills the window, cropping the picture
    kRenderFit = 2,     // the whole picture, bars where the shapes differ
};

// A native window to draw a video into: the window id of a widget of this
// program (QWidget::winId); null draws nowhere.
struct VideoCanvas {
    void* view = nullptr;
    int render_mode = kRenderHidden;
    unsigned uid = 0;  // 0: the local user
    void* priv = nullptr;
};

// One parameter setting as the engine took it, for diagnostics.
struct ParameterCall {
    std::string form;   // "bool", "int", "string", "object" or "parameters"
    std::string key;    // empty for "parameters"
    std::string value;  // the text or value as given
    int result = 0;
};

// The audio/video engine. Calls return 0 or a negative RtcResult; what
// happens later arrives as events on the engine's own thread. Engines are
// independent of each other: two in one process are two clients.
class RtcEngine {
public:
    RtcEngine();
    ~RtcEngine();
    RtcEngine(const RtcEngine&) = delete;
    RtcEngine& operator=(const RtcEngine&) = delete;

    // Leaves the channel, stops every device and frees the engine; the
    // interfaces handed out fail from then on. Never from an event.
    void Release(bool sync = false);
    // Once per engine; an app id that is not 32 hexadecimal digits is refused.
    int Initialize(const RtcEngineContext& context);
    // A new interface object in *result (released by its Release), or null.
    int QueryInterface(int id, void** result);

    // uid 0 lets the engine choose one. The broker connection authenticates
    // with key under a user name of the call's own (see call_topics.h).
    int JoinChannel(const char* key, const char* channel, const char* info, unsigned uid);
    int LeaveChannel();
    int SetChannelProfile(int profile);
    int SetClientRole(int role);
    // The microphone's level every indication interval, and what it hears
    // played back to the speaker a moment later.
    int StartEchoTest();
    int StopEchoTest();
    int EnableLastmileTest();
    int DisableLastmileTest();
    int EnableVideo();
    int DisableVideo();
    int StartPreview();
    int StopPreview();
    int SetVideoProfile(int profile, bool swap_width_and_height);
    int SetupLocalVideo(const VideoCanvas& canvas);
    int SetupRemoteVideo(const VideoCanvas& canvas);
    int EnableAudio();
    int DisableAudio();
    int SetAudioProfile(int profile, int scenario);

    // Diagnostics of the stand-in.
    std::vector<ParameterCall> ParameterLog() const;
    bool PreviewRunning() const;
    bool RecordingRunning() const;
    bool PlaybackTestRunning() const;
    unsigned LocalUid() const;
    // The call's audio: its UDP port (0 outside a call), the members it
    // plays, and the packets it dropped from senders no member announced.
    int AudioPort() const;
    std::vector<unsigned> AudioReceivers() const;
    uint64_t DroppedAudioPackets() const;
    // The same of the call's video; the pictures decoded of uid's video;
    // the share of the own video's packets dropped before they leave (to
    // try a lossy network).
    int VideoPort() const;
    std::vector<unsigned> VideoReceivers() const;
    uint64_t DroppedVideoPackets() const;
    uint64_t VideoFramesOf(unsigned uid) const;
    void SetVideoSendLoss(double probability);
    // The own video's encoder target (bits a second), which follows the
    // others' reports when the media goes over links.
    int VideoTargetBitrate() const;
    // What the own video sent in the last interval of the others' reports
    // (bits a second; 0 before the second one, or when not over links).
    int VideoSentBitrate() const;
    // Whether the own video pauses because the way has no room for it.
    bool VideoPaused() const;
    // uid's sound over a link, in samples: sent since the first packet that
    // came, come in time, and made up by the decoder for the rest.
    struct AudioPlayed {
        uint64_t expected_samples = 0;
        uint64_t arrived_samples = 0;
        uint64_t made_up_samples = 0;
    };
    AudioPlayed AudioPlayedOf(unsigned uid) const;

private:
    std::shared_ptr<EngineCore> core_;
};

// A new engine object, not yet initialised.
RtcEngine* CreateRtcEngine();

}  // namespace velqo::rtcsdk
