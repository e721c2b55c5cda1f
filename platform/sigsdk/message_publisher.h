#pragma once

#include <cstddef>
#include <string>

namespace velqo::sigsdk {

// What a message carries beside its payload: the sender's transport id (the
// MQTT 5 user property "tid", empty when the sender gave none), and for a
// sent message how long the broker may keep it (MQTT 5 message expiry, in
// seconds; 0 for as long as the receiver's session).
struct MessageTags {
    std::string transport_id;
    unsigned expiry_s = 0;
};

// Where messages are handed to the broker: a link, or a test's fake.
class MessagePublisher {
public:
    // 0 when handed over, with mid set to the id its answer will carry;
    // otherwise libmosquitto's error.
    virtual int Publish(const std::string& topic, const char* data, size_t size, bool retain, int* mid,
                        const MessageTags& tags) = 0;

protected:
    ~MessagePublisher() = default;
};

}  // namespace velqo::sigsdk
