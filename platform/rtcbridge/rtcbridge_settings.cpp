/*
 * Builds the default bridge settings by copying what the address lookups of the real-time SDK
 * return, field by field, into a fresh settings object.
 */
#include "platform/rtcbridge/rtcbridge_settings.h"

#include "platform/rtcsdk/rtc_broker_address.h"

#include <QCoreApplication>

namespace velqo::rtcbridge {

RtcBridgeSettings RtcBridgeSettings::Default()
{
    // Fields not assigned below, such as the timings and the app id, keep their initialisers from
    // the header.
    RtcBridgeSettings settings;
    const RtcBrokerAddress broker = FindRtcBrokerAddress();
    settings.broker_host = broker.host;
    settings.broker_port = broker.port;
    settings.broker_tls_ca_file = broker.tls_ca_file;
    const RtcMediaAddress media = FindRtcMediaAddress();
    settings.media_host = media.host;
    settings.media_port = media.port;
    const RtcIceServers ice = FindRtcIceServers();
    settings.media_links = ice.links;
    settings.stun_server = ice.stun;
    settings.turn_servers = ice.turn;
    settings.relay_only = ice.relay_only;
    // The folder is that of the running program, not the working directory, so the application
    // object must exist before this is called.
    settings.test_sound =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/audio/guide.wav")).toStdString();
    return settings;
}

}  // namespace velqo::rtcbridge
