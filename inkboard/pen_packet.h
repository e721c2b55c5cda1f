#pragma once

#include "inkboard/pen_info.h"

namespace velqo {

// Receiver packet opcodes (byte 0 of every packet).
enum PenOpcode : unsigned char {
    kOpReceiverStatus = 20,
    kOpSample = 24,
    kOpSampleAsSent = 32,
    kOpSampleShort = 35,
    kOpLinkEvent = 36,
    kOpLinkClosed = 37,
    kOpPadFound = 38,
    kOpPadPower = 41,
};

// The sample a packet of opcode 24, 32 or 35 carries; false for any other.
bool DecodePenSample(const unsigned char* packet, pen_info* sample);

// The state a link packet (opcodes 36, 37, 38, 41) reports, given the state
// reported last; 0 when it reports none.
int PacketState(const unsigned char* packet, int last_state);

}  // namespace velqo
