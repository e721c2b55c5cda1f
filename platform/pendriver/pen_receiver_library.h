#pragma once

#include <cstdint>
#include <memory>

namespace velqo {

// Every receiver packet is this long; byte 0 is its opcode.
constexpr int kPenPacketSize = 62;

// Called on the library's own thread with one packet, its length and the
// context given when the receiver was opened.
using PenPacketCallback = void (*)(const unsigned char* packet, int length, void* context);

// What the library knows of one receiver (filled by GetReceiverInfo).
struct PenReceiverInfo {
    char path[260];
    char manufacturer[128];
    char product[128];
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    std::int32_t release;
};
static_assert(sizeof(PenReceiverInfo) == 524, "receiver information record is 524 bytes");

// Further detail of one receiver (filled by GetReceiverDetail).
struct PenReceiverDetail {
    char serial[256];
    std::int32_t interface_number;
    std::uint16_t usage_page;
    std::uint16_t usage;
};
static_assert(sizeof(PenReceiverDetail) == 264, "receiver detail record is 264 bytes");

// The pen receiver library: finds the USB receiver, opens it, hands every
// packet it sends to a callback and passes commands to the receiver and the
// pad. All calls may come from any thread.
class PenReceiverLibrary {
public:
    virtual ~PenReceiverLibrary();

    // Opens the receiver in the given mode with a packet callback; a null
    // callback detaches: no packet is delivered after the call returns.
    virtual void Open(int mode, PenPacketCallback callback, void* context) = 0;
    // Starts the flow of packets from an opened receiver.
    virtual void Start() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual void SendReceiverCommand(int code) = 0;
    virtual int GetReceiverCount() = 0;
    virtual void GetReceiverDetail(int index, PenReceiverDetail* detail) = 0;
    virtual bool GetReceiverInfo(int index, PenReceiverInfo* info) = 0;
    virtual void SendPadCommand(unsigned char command) = 0;
    virtual void SetTargetSize(int width, int height) = 0;
};

// The process's library object. By default the receiver over hidapi; with
// MIROLAN_PEN_SCRIPT set, a scripted receiver reading that file or FIFO.
PenReceiverLibrary* GetPenReceiverLibrary();

// A new library object as the process's default is made: the scripted
// receiver when MIROLAN_PEN_SCRIPT names a readable file or FIFO, otherwise
// the receiver over hidapi with the ids of MIROLAN_PEN_VID/MIROLAN_PEN_PID.
std::unique_ptr<PenReceiverLibrary> CreateDefaultPenReceiverLibrary();

// Puts another library object in place (tests); null goes back to the
// default. Not owned.
void SetPenReceiverLibrary(PenReceiverLibrary* library);

}  // namespace velqo
