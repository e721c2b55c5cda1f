/*
 * Owns one SDK engine and routes its events to windows. EventRelay receives them on the SDK's
 * thread, wraps each in a RtcBridgeEvent and queues it to context_, whose thread then runs Deliver
 * to pick the target window. A mutex guards the process-wide list of live objects, which
 * GetAgoraObject reads; the window pointers have no lock and belong to the user-interface thread.
 */
#include "platform/rtcbridge/agora_object.h"

#include "platform/rtcbridge/rtcbridge_event.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <vector>

namespace velqo::rtcbridge {

namespace {

std::mutex& LiveMutex()
{
    // Local to the function, so it is built on first use whatever the order of static
    // initialisation.
    static std::mutex mutex;
    return mutex;
}

// Oldest first.
std::vector<CAgoraObject*>& LiveObjects()
{
    static std::vector<CAgoraObject*> objects;
    return objects;
}

}  // namespace

// On the SDK's thread: turns the engine's events into window events and
// sends them over to the user-interface thread.
class CAgoraObject::EventRelay : public rtcsdk::IRtcEngineEventHandler {
public:
    explicit EventRelay(CAgoraObject* owner) : owner_(owner) {}

    void OnLastmileQuality(int quality) override { Post(RtcBridgeEvent::NetworkQuality(quality)); }
    void OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers, unsigned speaker_count,
                                 int total_volume) override
    {
        // The array is the SDK's, while the event is read later on another thread, so the entries
        // are copied here. A null array gives an empty list and keeps the total.
        std::vector<rtcsdk::AudioVolumeInfo> copied;
        if (speakers)
            copied.assign(speakers, speakers + speaker_count);
        Post(RtcBridgeEvent::AudioVolume(total_volume, std::move(copied)));
    }
    void OnUserJoined(unsigned uid, int /*elapsed*/) override { Post(RtcBridgeEvent::UserJoined(uid)); }
    void OnUserOffline(unsigned uid, int /*reason*/) override { Post(RtcBridgeEvent::UserOffline(uid)); }

private:
    void Post(RtcBridgeEvent* event)
    {
        // The lambda captures the owner rather than the relay. The event travels as a raw pointer,
        // and Deliver takes ownership of it.
        CAgoraObject* owner = owner_;
        // Dropped with the context when the object goes first.
        QMetaObject::invokeMethod(
            owner->context_.get(), [owner, event] { owner->Deliver(event); }, Qt::QueuedConnection);
    }

    CAgoraObject* owner_;
};

// The relay and the context are made before the engine is initialised, since events may arrive
// from then on and need both.
CAgoraObject::CAgoraObject(const RtcBridgeSettings& settings)
    : relay_(std::make_unique<EventRelay>(this)), context_(std::make_unique<QObject>())
{
    engine_ = rtcsdk::CreateRtcEngine();
    rtcsdk::RtcEngineContext context;
    context.event_handler = relay_.get();
    context.app_id = settings.app_id.c_str();
    context.broker_host = settings.broker_host;
    context.broker_port = settings.broker_port;
    context.broker_tls_ca_file = settings.broker_tls_ca_file;
    context.media_host = settings.media_host;
    context.media_port = settings.media_port;
    context.media_links = settings.media_links;
    context.stun_server = settings.stun_server;
    context.turn_servers = settings.turn_servers;
    context.relay_only = settings.relay_only;
    context.quality_interval = settings.quality_interval;
    context.join_timeout = settings.join_timeout;
    engine_->Initialize(context);
    // Listed last, so GetAgoraObject never hands out an object whose engine is not yet set up.
    std::lock_guard<std::mutex> hold(LiveMutex());
    LiveObjects().push_back(this);
}

CAgoraObject::~CAgoraObject()
{
    {
        // Taken off the list before teardown, so no new caller can find an object that is being
        // destroyed.
        std::lock_guard<std::mutex> hold(LiveMutex());
        auto& objects = LiveObjects();
        objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
    }
    // Synchronous: no event comes after it, so the context can go next.
    engine_->Release(true);
    engine_ = nullptr;
    context_.reset();
}

CAgoraObject* CAgoraObject::GetAgoraObject(const char*, const char*)
{
    std::lock_guard<std::mutex> hold(LiveMutex());
    // With A made before B this gives B, and A again once B is gone. The lock covers only the
    // lookup; it does not keep the object alive afterwards.
    return LiveObjects().empty() ? nullptr : LiveObjects().back();
}

bool CAgoraObject::JoinChannel(const std::string& key, const std::string& channel, unsigned uid)
{
    return engine_->JoinChannel(key.c_str(), channel.c_str(), "", uid) == 0;
}

bool CAgoraObject::LeaveChannel()
{
    return engine_->LeaveChannel() == 0;
}

void CAgoraObject::Deliver(RtcBridgeEvent* event)
{
    // sendEvent, unlike postEvent, does not take ownership, so the event is freed here, also when
    // there is no target window.
    std::unique_ptr<RtcBridgeEvent> owned(event);
    QObject* target = nullptr;
    switch (event->Number()) {
        case RtcBridgeEvent::kNetworkQuality:
            target = message_window_;
            break;
        case RtcBridgeEvent::kAudioVolume:
            // QPointer turns null when its window is destroyed, so levels then fall back to the
            // message window.
            target = volume_window_ ? volume_window_.data() : message_window_.data();
            break;
        case RtcBridgeEvent::kUserJoined:
        case RtcBridgeEvent::kUserOffline:
            target = media_window_;
            break;
    }
    if (target)
        QCoreApplication::sendEvent(target, event);
}

}  // namespace velqo::rtcbridge
