#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velqo::rtcbridge {

// Where the bridge finds its broker, its application id, its timings and the
// sound of the speaker test; tests shorten the timings.
struct RtcBridgeSettings {
    std::string app_id = "e2c05d7f3a9b41e6d8c2f07b5a3e9d14";
    std::string broker_host = "127.0.0.1";
    int broker_port = 1883;
    std::string broker_tls_ca_file;  // TLS to the broker when set
    // Where the others send this client's media (see RtcEngineContext).
    std::string media_host;
    int media_port = 0;
    // Media over links with these ICE servers (see RtcEngineContext).
    bool media_links = false;
    std::string stun_server;
    std::vector<std::string> turn_servers;
    bool relay_only = false;
    // How often the network probe reports while it runs.
    std::chrono::milliseconds quality_interval{2000};
    std::chrono::milliseconds join_timeout{10000};
    // How long a login keeps trying an unreachable broker.
    std::chrono::milliseconds login_retry_time{30000};
    int login_retry_count = 3;
    // The level reports of the microphone test.
    int volume_interval_ms = 200;
    // Played in a loop by the speaker test.
    std::string test_sound;

    // The broker and media address the real-time engines use
    // (FindRtcBrokerAddress, FindRtcMediaAddress) and the
    // program folder's "audio/guide.wav".
    static RtcBridgeSettings Default();
};

}  // namespace velqo::rtcbridge
