#pragma once

#include "platform/pendriver/pen_receiver_library.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct hid_device_;

namespace velqo {

// The pen receiver as a USB HID device, through hidapi (hidraw). The
// receiver is the first HID device with the configured vendor and product
// ids; with no ids configured (0, 0) no receiver is ever found, so no other
// HID device is taken for one.
//
// Input reports are the receiver's packets, as read. Commands go out as
// output reports of our own layout: report id 0, then the kind (1 receiver
// command, 2 pad command, 3 target size) and its arguments (one byte, one
// byte, or width and height as 16-bit little-endian values), zero-filled to
// one byte more than a packet. When reading fails (the receiver was pulled
// out) the receiver reports itself closed and a receiver-status packet
// (opcode 20) is handed to the callback, so that the driver notices.
class HidPenReceiver : public PenReceiverLibrary {
public:
    HidPenReceiver(std::uint16_t vendor_id, std::uint16_t product_id);
    ~HidPenReceiver() override;

    // Ids from MIROLAN_PEN_VID and MIROLAN_PEN_PID (hexadecimal, 0x optional).
    static void IdsFromEnvironment(std::uint16_t* vendor_id, std::uint16_t* product_id);

    void Open(int mode, PenPacketCallback callback, void* context) override;
    void Start() override;
    void Close() override;
    bool IsOpen() override;
    void SendReceiverCommand(int code) override;
    int GetReceiverCount() override;
    void GetReceiverDetail(int index, PenReceiverDetail* detail) override;
    bool GetReceiverInfo(int index, PenReceiverInfo* info) override;
    void SendPadCommand(unsigned char command) override;
    void SetTargetSize(int width, int height) override;

private:
    bool Configured() const { return vendor_id_ != 0 || product_id_ != 0; }
    void OpenDevice();
    void StopReader();
    void ReadReports(hid_device_* device);
    void Deliver(const unsigned char* packet, int length);
    void WriteCommand(unsigned char kind, const unsigned char* arguments, int count);

    const std::uint16_t vendor_id_;
    const std::uint16_t product_id_;

    // Guards the device handle and the reader's life.
    std::mutex device_mutex_;
    hid_device_* device_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_reader_{false};
    std::atomic<bool> failed_{false};

    // Held while a packet is handed over, so that a detach waits for it.
    std::mutex delivery_mutex_;
    PenPacketCallback callback_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace velqo
