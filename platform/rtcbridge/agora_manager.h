#pragma once

#include "platform/rtcbridge/rtcbridge_settings.h"
#include "platform/rtcbridge/signaling_callback.h"

#include <QString>

#include <memory>

class QObject;

namespace velqo::rtcsdk {
class RtcEngine;
}

namespace velqo::rtcbridge {

class CAgoraObject;
class DeviceManager;
class MediaManager;
class SignalingManager;

// The entry of rtcbridge, made and used on the user-interface thread. With a
// callback factory it serves a classroom window: it takes the window's
// callback, hands it the signalling manager and, once the window's
// constructor has set the names (on the next turn of the event loop), logs
// in and joins the signalling channel and the media channel. Without one it
// serves the device test: devices and the network probe only, no
// signalling or media manager.
class AgoraManager {
public:
    explicit AgoraManager(SignalingCallbackFactory* factory,
                          RtcBridgeSettings settings = RtcBridgeSettings::Default());
    ~AgoraManager();
    AgoraManager(const AgoraManager&) = delete;
    AgoraManager& operator=(const AgoraManager&) = delete;

    // Null without a callback factory.
    SignalingManager* GetSignalingManager() const { return signaling_.get(); }
    MediaManager* GetMediaManager() const { return media_.get(); }
    DeviceManager* GetDeviceManager() const { return devices_.get(); }
    // The SDK engine (its last-mile probe reports through the message
    // handler).
    rtcsdk::RtcEngine* GetRtcEngine() const;
    CAgoraObject* GetAgoraObject() const { return agora_.get(); }

    // The window that receives the network reports (RtcBridgeEvent 1569) and
    // the levels outside a microphone test (1544).
    void SetMessageHandler(QObject* window);
    QObject* GetMessageHandler() const;

    // The text of a network quality code.
    static QString NetworkQualityToString(int quality);

private:
    void Start();

    std::unique_ptr<CAgoraObject> agora_;
    std::unique_ptr<DeviceManager> devices_;
    std::unique_ptr<SignalingManager> signaling_;
    std::unique_ptr<MediaManager> media_;
    // Cancels the deferred start when the manager goes first.
    std::unique_ptr<QObject> context_;
};

}  // namespace velqo::rtcbridge
