/*
 * Decodes raw receiver packets, with byte 0 choosing the branch. DecodePenSample turns sample
 * packets into a pen_info, and PacketState turns link packets into a state number, using the last
 * state where the packet alone does not settle it. No length is passed, so the caller must supply
 * every byte an opcode reads, up to 10 for opcode 32.
 */
#include "inkboard/pen_packet.h"

#include "inkboard/inkboard_state_notify.h"

namespace velqo {

namespace {

constexpr unsigned char kPenTouches = 0x11;

unsigned short Word(const unsigned char* packet, int at)
{
    // Low byte first: 0x34 0x12 gives 0x1234.
    return static_cast<unsigned short>(packet[at] | (packet[at + 1] << 8));
}

int State(InkboardState state)
{
    return static_cast<int>(state);
}

int LinkEventState(unsigned char code, int last_state)
{
    switch (code) {
        // Code 0 means a failure only while scanning: last state 4 gives 12, any other gives 0.
        case 0:
            return last_state == State(InkboardState::kScanning) ? State(InkboardState::kPadPowerFailed) : 0;
        case 1:
            return State(InkboardState::kScanning);
        case 2:
            return State(InkboardState::kConnecting);
        case 4:
            return State(InkboardState::kDisconnecting);
        case 5:
            return State(InkboardState::kReconnecting);
        default:
            return 0;
    }
}

}  // namespace

bool DecodePenSample(const unsigned char* packet, pen_info* sample)
{
    const unsigned char opcode = packet[0];
    if (opcode != kOpSample && opcode != kOpSampleAsSent && opcode != kOpSampleShort)
        return false;
    // Opcode 35 takes its status from byte 2 alone; the other two add byte 3 as the high byte.
    sample->status = static_cast<short>(opcode == kOpSampleShort ? packet[2] : Word(packet, 2));
    sample->x = Word(packet, 4);
    sample->y = Word(packet, 6);
    // Opcode 32 carries its own down value; for the others it is 1 only when byte 2 is 0x11.
    if (opcode == kOpSampleAsSent)
        sample->down = static_cast<short>(Word(packet, 8));
    else
        sample->down = packet[2] == kPenTouches ? 1 : 0;
    return true;
}

int PacketState(const unsigned char* packet, int last_state)
{
    switch (packet[0]) {
        case kOpLinkEvent:
            return packet[3] == 1 ? LinkEventState(packet[2], last_state) : 0;
        case kOpLinkClosed:
            // A close counts only as the end of a requested disconnect: last state 5 gives 6,
            // while 3 gives 0.
            return last_state == State(InkboardState::kDisconnecting) ? State(InkboardState::kDisconnected)
                                                                      : 0;
        case kOpPadFound:
            return State(InkboardState::kPadFound);
        case kOpPadPower:
            if (packet[2] == 4)
                return State(InkboardState::kConnected);
            if (packet[2] == 0 || packet[2] == 8)
                return State(InkboardState::kPadPoweredOff);
            return 0;
        default:
            return 0;
    }
}

}  // namespace velqo
