#pragma once

#include "platform/rtcsdk/rtc_event_handler.h"

#include <QEvent>

#include <vector>

namespace velqo::rtcbridge {

// What rtcbridge tells a window, as an event delivered on the window's
// thread. The message numbers are the window messages the callers know; the
// values travel in the event, which owns them.
class RtcBridgeEvent : public QEvent {
public:
    enum Message : int {
        kAudioVolume = 1544,     // microphone levels: TotalVolume and Speakers
        kUserJoined = 1553,      // a member joined the media channel: Uid
        kUserOffline = 1554,     // a member left it: Uid
        kNetworkQuality = 1569,  // a probe report: Quality (0 unknown .. 6 down)
    };

    static QEvent::Type TypeOf(Message message);
    // The message of an event of rtcbridge; 0 for any other event.
    static int MessageOf(const QEvent* event);

    static RtcBridgeEvent* AudioVolume(int total, std::vector<rtcsdk::AudioVolumeInfo> speakers);
    static RtcBridgeEvent* UserJoined(unsigned uid);
    static RtcBridgeEvent* UserOffline(unsigned uid);
    static RtcBridgeEvent* NetworkQuality(int quality);

    Message Number() const { return message_; }
    int Quality() const { return value_; }
    int TotalVolume() const { return value_; }
    unsigned Uid() const { return static_cast<unsigned>(value_); }
    const std::vector<rtcsdk::AudioVolumeInfo>& Speakers() const { return speakers_; }

private:
    RtcBridgeEvent(Message message, long long value, std::vector<rtcsdk::AudioVolumeInfo> speakers = {});

    Message message_;
    long long value_;
    std::vector<rtcsdk::AudioVolumeInfo> speakers_;
};

}  // namespace velqo::rtcbridge
