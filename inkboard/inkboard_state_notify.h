#pragma once

#include <QMetaType>

#include <string>

namespace velqo {

// The pad's connection states. No part of the driver reports kDongleReady or
// kDongleRemoved; they keep their texts.
enum class InkboardState : int {
    kDongleReady = 1,
    kConnecting = 2,
    kConnected = 3,
    kScanning = 4,
    kDisconnecting = 5,
    kDisconnected = 6,
    kDongleRemoved = 7,
    kReconnecting = 8,
    kNoDongle = 9,
    kPadFound = 10,
    kPadPoweredOff = 11,
    kPadPowerFailed = 12,
};

// A state with its display text in the local 8-bit encoding (an empty text
// for a number outside 1 to 12).
struct InkboardStateNotify {
    InkboardStateNotify();
    explicit InkboardStateNotify(InkboardState state);
    InkboardStateNotify(const InkboardStateNotify& other);
    InkboardStateNotify& operator=(const InkboardStateNotify& other);
    ~InkboardStateNotify();

    std::string text;
    int state;
};

// The display text of a state number; empty outside 1 to 12.
std::string InkboardStateText(int state);

}  // namespace velqo

Q_DECLARE_METATYPE(velqo::InkboardStateNotify)
