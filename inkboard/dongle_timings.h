#pragma once

namespace velqo {

// The driver's waits; tests shorten them.
struct DongleTimings {
    // Given to the receiver after each command before the next step.
    int settle_ms = 300;
    // Between two deliveries of the latest sample.
    int sample_interval_ms = 8;
};

}  // namespace velqo
