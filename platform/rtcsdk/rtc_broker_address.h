#pragma once

#include <string>
#include <vector>

namespace velqo {

struct RtcBrokerAddress {
    std::string host = "127.0.0.1";
    int port = 1883;
    // TLS when set: the CA file that must have signed the broker's
    // certificate (issued for host).
    std::string tls_ca_file;
};

// "host:port" (a port from 1 to 65535); false leaves address unchanged.
bool ParseRtcBrokerAddress(const std::string& text, RtcBrokerAddress* address);

// The broker the real-time engines use: MIROLAN_RTC_BROKER when set and
// valid (over TLS with MIROLAN_RTC_BROKER_CA's CA file when that is set),
// else "broker" of group "application.rtc" in config_path (the program
// folder's "/mirolan.cfg" when empty), else 127.0.0.1:1883. The group's
// "broker_tls_port" and "broker_ca" together make it TLS on that port (a
// relative CA path is taken from the configuration's folder); plain TCP
// otherwise.
RtcBrokerAddress FindRtcBrokerAddress(const std::string& config_path = std::string());

// Where this client takes the others' media: a numeric address of this
// machine (empty: the one it reaches the broker from) and the audio's UDP
// port (0: any free one).
struct RtcMediaAddress {
    std::string host;
    int port = 0;
};

// "host", "host:port" or ":port" (IPv6 in brackets with a port); false
// leaves address unchanged.
bool ParseRtcMediaAddress(const std::string& text, RtcMediaAddress* address);

// MIROLAN_RTC_MEDIA when set and valid, else "media" of group
// "application.rtc" in config_path, else the defaults.
RtcMediaAddress FindRtcMediaAddress(const std::string& config_path = std::string());

// How the call's media finds its way between networks: over links (ICE,
// DTLS-SRTP) with these servers, or straight to announced addresses.
struct RtcIceServers {
    bool links = false;
    std::string stun;  // "stun://host:port"
    // "turn://user:password@host:port", or "turn://host:port" for a relay
    // whose credentials come with each lesson's admission.
    std::vector<std::string> turn;
    bool relay_only = false;
};

// Takes "stun://...", "turn://..." and the word "relay" (only relayed
// paths), separated by spaces; false for anything else, address unchanged.
bool ParseRtcIceServers(const std::string& text, RtcIceServers* servers);

// MIROLAN_RTC_ICE when set and valid, else "stun", "turn" (a text or a
// list of texts) and "relay_only" of group "application.rtc"; links are
// used when any server is named or "links" is true.
RtcIceServers FindRtcIceServers(const std::string& config_path = std::string());

}  // namespace velqo
