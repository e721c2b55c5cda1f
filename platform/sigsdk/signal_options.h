#pragma once

#include "platform/sigsdk/way_tuning.h"

#include <chrono>
#include <memory>
#include <string>

namespace velqo::sigsdk {

// Where the broker is and the instance's timings; tests shorten them.
struct SignalOptions {
    std::string host = "127.0.0.1";
    int port = 1883;
    // TLS to the broker when set: the CA file its certificate must come from.
    std::string tls_ca_file;
    // Back-off between reconnections, in whole seconds.
    unsigned reconnect_delay_s = 1;
    unsigned reconnect_delay_max_s = 8;
    // A channel that has not answered a join by then fails it.
    std::chrono::milliseconds join_timeout{10000};
    // A user whose status has not arrived by then counts as offline.
    std::chrono::milliseconds query_timeout{2000};
    // How long a logout waits for the broker to answer what was sent before
    // it (and the offline status) before closing anyway.
    std::chrono::milliseconds logout_timeout{1000};
    // A logged-in connection lost for longer than this is reported as a
    // logout for the network; until then it is reconnected silently and
    // what is sent meanwhile waits for it.
    std::chrono::milliseconds reconnect_grace{5000};
    // Inside that grace the back-off grows no further than this, so a broker
    // back a second before the grace ends is still found within it.
    std::chrono::milliseconds grace_retry_max{1000};
    // A link whose packets vanish without a reset (a half-open link) is
    // found within twice keepalive_s here (nothing comes in), and by the
    // broker within one and a half times it; sent bytes unacknowledged for
    // user_timeout fail the socket even while something still comes in.
    // 5 s is the least libmosquitto takes. The user timeout is longer than
    // the keep-alive's twice: on a narrow way behind a full queue a live
    // link's resends wait seconds each (its round trip is that long), and a
    // link ended there must make a new handshake through the same queue and
    // send again all that waited, the strokes and chat later still.
    int keepalive_s = 5;
    std::chrono::milliseconds user_timeout{20000};
    // How long the broker keeps a member's sessions while it is away: the
    // grace, the reconnect window's time and the tries behind it. What
    // arrives meanwhile waits there and is handed over when the member is
    // back; a clean logout or leave ends them at once.
    unsigned session_expiry_s = 600;
    // How long a peer-to-peer text (the finish handshake's "00", "ok",
    // "no") may wait on the broker for its receiver. Older, it is stale:
    // the requester may ask again once its 30 s lock-out is over, and a
    // question or answer from before that is about a request no longer
    // pending.
    unsigned peer_text_lifetime_s = 30;
    // Watches the machine's addresses: on a change every broker link is
    // made anew at once (after this settling time, which gathers the
    // reports of one change), not when the old one is found dead.
    bool watch_addresses = true;
    std::chrono::milliseconds address_settle{200};
    // The way the broker links' sockets are tuned for; the call that
    // measures it tells it whether a queue stands.
    std::shared_ptr<WayTuning> way = WayTuning::OfThisMachine();
};

// "host:port" (a port from 1 to 65535, "[::1]:1883" for IPv6); false leaves
// both unchanged.
bool ParseBrokerAddress(const std::string& text, std::string* host, int* port);

}  // namespace velqo::sigsdk
