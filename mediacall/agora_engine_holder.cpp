/*
 * Keeps one SDK engine object together with its call record and creates both on the first Get. The
 * first Get with a non-empty app id also runs the one-time set-up, and later ones just return the
 * object. ReleaseEngine resets engine, flag and record together, so the next Get starts afresh.
 */
#include "mediacall/agora_engine_holder.h"

#include "mediacall/agora_parameter_texts.h"
#include "mediacall/cag_engine_event_handler.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/rtcsdk/rtc_interfaces.h"

namespace velqo {

namespace {

constexpr int kRendererType = 9;
constexpr int kAudioProfile = 1;
constexpr int kAudioScenario = 2;
constexpr int kVideoProfile = 20;

}  // namespace

AgoraEngineHolder& AgoraEngineHolder::Process()
{
    // The holder is allocated and never deleted, so its destructor does not release the engine
    // while the process exits.
    static AgoraEngineHolder* const holder = new AgoraEngineHolder;
    return *holder;
}

// The addresses are looked up when this runs, normally as the constructor's default argument. The
// holder keeps the result, so a later change of address does not reach it.
rtcsdk::RtcEngineContext AgoraEngineHolder::DefaultContext()
{
    const RtcBrokerAddress address = FindRtcBrokerAddress();
    rtcsdk::RtcEngineContext context;
    context.broker_host = address.host;
    context.broker_port = address.port;
    context.broker_tls_ca_file = address.tls_ca_file;
    const RtcMediaAddress media = FindRtcMediaAddress();
    context.media_host = media.host;
    context.media_port = media.port;
    const RtcIceServers ice = FindRtcIceServers();
    context.media_links = ice.links;
    context.stun_server = ice.stun;
    context.turn_servers = ice.turn;
    context.relay_only = ice.relay_only;
    return context;
}

AgoraEngineHolder::AgoraEngineHolder(rtcsdk::RtcEngineContext context, EngineMaker maker)
    : context_(std::move(context)), maker_(std::move(maker))
{
}

AgoraEngineHolder::~AgoraEngineHolder()
{
    ReleaseEngine();
}

rtcsdk::RtcEngine* AgoraEngineHolder::Get(const std::string& app_id)
{
    if (!record_)
        record_ = std::make_unique<AgoraCallRecord>();
    // If the maker returns null, Get returns null too, and the next call tries the maker again.
    if (!engine_)
        engine_ = maker_();
    if (engine_ && !app_id.empty() && !initialized_)
        InitializeOnce(app_id);
    return engine_;
}

// The one-time settings; their results are not looked at.
void AgoraEngineHolder::InitializeOnce(const std::string& app_id)
{
    // The set-up works on a copy because app_id.c_str() is valid only as long as the caller's
    // string; context_ must not keep that pointer.
    rtcsdk::RtcEngineContext context = context_;
    context.event_handler = &CAGEngineEventHandler::Instance();
    context.app_id = app_id.c_str();
    engine_->Initialize(context);
    rtcsdk::RtcParameters* parameters = Parameters();
    if (parameters)
        parameters->SetInt("che.video.renderer.type", kRendererType);
    initialized_ = true;
    engine_->SetAudioProfile(kAudioProfile, kAudioScenario);
    engine_->SetVideoProfile(kVideoProfile, false);
    if (parameters) {
        parameters->SetParameters(agora_texts::PreferFrameRate(true).c_str());
        parameters->SetString("che.video.localViewMirrorSetting", "disableMirror");
        // The interface obtained above serves all the settings and is released once, after the
        // last of them.
        parameters->Release();
    }
}

rtcsdk::RtcParameters* AgoraEngineHolder::Parameters()
{
    if (!engine_)
        return nullptr;
    void* result = nullptr;
    if (engine_->QueryInterface(rtcsdk::kParameterEngineId, &result) != 0)
        return nullptr;
    return static_cast<rtcsdk::RtcParameters*>(result);
}

void AgoraEngineHolder::ReleaseEngine()
{
    if (engine_)
        engine_->Release(false);
    // Clearing the pointer keeps the destructor from releasing the same engine a second time.
    engine_ = nullptr;
    // A new engine made after this one needs its own set-up.
    initialized_ = false;
    // Pointers handed out by Record are invalid from here on.
    record_.reset();
}

}  // namespace velqo
