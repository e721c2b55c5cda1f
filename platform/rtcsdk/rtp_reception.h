#pragma once

#include <cstddef>
#include <cstdint>

namespace velqo::rtcsdk {

// Counts one sender's RTP packets by their sequence numbers, so the loss
// since the last look is known (wrap-around, late and repeated packets
// included). A new source (its pipeline started again) numbers anew.
class RtpReception {
public:
    struct Window {
        uint32_t expected = 0;
        uint32_t received = 0;
        // Lost packets in percent of those expected (0 when none were).
        int LostPercent() const;
    };

    // False for what is not an RTP packet.
    bool Count(const uint8_t* data, size_t size);
    // What came since the previous call.
    Window Take();

private:
    // Closes the current source's count into the window.
    void EndSource();

    bool started_ = false;
    uint32_t source_ = 0;
    uint32_t ended_expected_ = 0;
    uint32_t ended_received_ = 0;
    uint64_t highest_ = 0;       // extended sequence number
    uint64_t window_start_ = 0;  // first one the window expects
    uint32_t received_ = 0;
};

}  // namespace velqo::rtcsdk
