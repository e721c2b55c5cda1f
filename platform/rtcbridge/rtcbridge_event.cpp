/*
 * Carries SDK reports as Qt events. A factory per message packs its number, one value and, for
 * volume, the speakers into a heap event that the caller owns; receivers use MessageOf to
 * recognise it.
 */
#include "platform/rtcbridge/rtcbridge_event.h"

namespace velqo::rtcbridge {

namespace {

// MessageOf knows only what is listed here, so a new message must be added or it is reported as 0.
constexpr RtcBridgeEvent::Message kMessages[] = {RtcBridgeEvent::kAudioVolume, RtcBridgeEvent::kUserJoined,
                                                 RtcBridgeEvent::kUserOffline,
                                                 RtcBridgeEvent::kNetworkQuality};

}  // namespace

QEvent::Type RtcBridgeEvent::TypeOf(Message message)
{
    // Shifts the number into Qt's user range, which starts at 1000: 1569 becomes type 2569.
    return static_cast<QEvent::Type>(QEvent::User + message);
}

int RtcBridgeEvent::MessageOf(const QEvent* event)
{
    // A null event and a foreign type both give 0.
    if (!event)
        return 0;
    for (Message message : kMessages)
        if (event->type() == TypeOf(message))
            return message;
    return 0;
}

RtcBridgeEvent::RtcBridgeEvent(Message message, long long value,
                               std::vector<rtcsdk::AudioVolumeInfo> speakers)
    : QEvent(TypeOf(message)), message_(message), value_(value), speakers_(std::move(speakers))
{
}

RtcBridgeEvent* RtcBridgeEvent::AudioVolume(int total, std::vector<rtcsdk::AudioVolumeInfo> speakers)
{
    return new RtcBridgeEvent(kAudioVolume, total, std::move(speakers));
}

RtcBridgeEvent* RtcBridgeEvent::UserJoined(unsigned uid)
{
    return new RtcBridgeEvent(kUserJoined, uid);
}

RtcBridgeEvent* RtcBridgeEvent::UserOffline(unsigned uid)
{
    return new RtcBridgeEvent(kUserOffline, uid);
}

RtcBridgeEvent* RtcBridgeEvent::NetworkQuality(int quality)
{
    return new RtcBridgeEvent(kNetworkQuality, quality);
}

}  // namespace velqo::rtcbridge
