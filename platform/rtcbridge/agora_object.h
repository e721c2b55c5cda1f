#pragma once

#include "platform/rtcbridge/rtcbridge_settings.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

namespace velqo::rtcsdk {
class RtcEngine;
}

namespace velqo::rtcbridge {

class RtcBridgeEvent;

// The audio/video SDK engine of one AgoraManager and the windows its events
// go to. Engine events arrive on the SDK's thread; they are carried to the
// thread that made this object (the user-interface thread) and only there
// given to the window that is their target at that moment, so a window that
// has gone or been replaced never receives one.
class CAgoraObject {
public:
    explicit CAgoraObject(const RtcBridgeSettings& settings);
    ~CAgoraObject();
    CAgoraObject(const CAgoraObject&) = delete;
    CAgoraObject& operator=(const CAgoraObject&) = delete;

    // The object made last that still exists (null when none): the
    // stand-in's objects are made by AgoraManager, so the arguments select
    // nothing and are kept for the callers' sake.
    static CAgoraObject* GetAgoraObject(const char* app_id = nullptr, const char* vendor_key = nullptr);

    rtcsdk::RtcEngine* Engine() const { return engine_; }

    // The media channel, with the channel key the broker admits.
    bool JoinChannel(const std::string& key, const std::string& channel, unsigned uid);
    bool LeaveChannel();

    // Targets, set on the user-interface thread. Network reports (1569)
    // and, outside a microphone test, levels (1544) go to the message window;
    // levels go to the volume window while it is set; media members (1553,
    // 1554) go to the media window.
    void SetMessageWindow(QObject* window) { message_window_ = window; }
    QObject* MessageWindow() const { return message_window_; }
    void SetVolumeWindow(QObject* window) { volume_window_ = window; }
    void SetMediaWindow(QObject* window) { media_window_ = window; }

private:
    class EventRelay;

    // On the user-interface thread.
    void Deliver(RtcBridgeEvent* event);

    rtcsdk::RtcEngine* engine_ = nullptr;
    std::unique_ptr<EventRelay> relay_;
    // Lives on the user-interface thread; events hop there through it.
    std::unique_ptr<QObject> context_;
    QPointer<QObject> message_window_;
    QPointer<QObject> volume_window_;
    QPointer<QObject> media_window_;
};

}  // namespace velqo::rtcbridge
