#pragma once

#include "platform/rtcsdk/webrtc_link.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

// This member's media links, one per other member of the call. The member
// with the smaller uid offers. A peer's messages that come before its link
// (its offer may overtake its presence) wait for it. Safe from any thread;
// links stop outside the lock, so their streaming threads may send.
class PeerLinks {
public:
    // To uid through the broker; from GStreamer's threads.
    using SignalSender = std::function<void(uint32_t uid, const std::string& message)>;
    // What uid sent of kind; on GStreamer's streaming threads.
    using PacketSink =
        std::function<void(uint32_t uid, const std::string& kind, const uint8_t* data, size_t size)>;

    PeerLinks(uint32_t own_uid, IceServers servers, SignalSender send, PacketSink sink);
    ~PeerLinks();
    PeerLinks(const PeerLinks&) = delete;
    PeerLinks& operator=(const PeerLinks&) = delete;

    // Opens uid's link when it has none; false with error when it cannot.
    bool Open(uint32_t uid, std::string* error);
    void Close(uint32_t uid);
    void CloseAll();
    bool Has(uint32_t uid) const;
    bool Connected(uint32_t uid) const;
    // A message of uid's, for its link.
    void Receive(uint32_t uid, const std::string& message);
    // Our RTP of kind to every connected link.
    void Send(const std::string& kind, const uint8_t* data, size_t size);
    // Each link's latest reports on what we send of kind (fresh ones asked
    // for at the same time).
    std::map<uint32_t, SendReport> Reports(const std::string& kind);

private:
    const uint32_t own_uid_;
    const IceServers servers_;
    SignalSender send_;
    PacketSink sink_;
    mutable std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> links_;
    std::map<uint32_t, std::vector<std::string>> waiting_;
};

}  // namespace velqo::rtcsdk
