/*
 * Talks to the pen receiver over hidapi. Open stores the callback and opens the device, Start puts
 * a reader thread on its handle, and that thread passes reports through Deliver to the callback
 * until Close stops it or a read fails. device_mutex_ covers the handle and the thread,
 * delivery_mutex_ the callback and its context, so a command can be written while a packet is
 * being handled. After a failed read, Close must come before the next Open, because the old handle
 * is kept until then.
 */
#include "platform/pendriver/hid_pen_receiver.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velqo {

namespace {

// The reader looks at stop_reader_ between reads, so this bounds how long StopReader waits for an
// idle receiver: about 50 ms.
constexpr int kReadTimeoutMs = 50;
constexpr unsigned char kReceiverStatusOpcode = 20;
constexpr unsigned char kReceiverCommand = 1;
constexpr unsigned char kPadCommand = 2;
constexpr unsigned char kTargetSize = 3;

// hidapi's texts are wide; the records hold UTF-8.
void CopyWide(const wchar_t* text, char* out, std::size_t size)
{
    // Each code point becomes one to four bytes, the lead byte holding the top bits and each
    // further byte six more: U+00E9 gives 0xc3 0xa9. Values from 0x110000 up are dropped, a null
    // text gives an empty string, and size must be at least 1.
    std::string utf8;
    for (; text && *text; ++text) {
        const auto code = static_cast<std::uint32_t>(*text);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xc0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xe0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x110000) {
            utf8 += static_cast<char>(0xf0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    // Cut only between characters.
    std::size_t length = std::min(utf8.size(), size - 1);
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
    // first byte. With size 4, the bytes 61 61 c3 a9 are cut at 3, then at 2, leaving two whole
    // letters.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xc0) == 0x80)
        --length;
    std::memcpy(out, utf8.data(), length);
    out[length] = '\0';
}

void CopyText(const char* text, char* out, std::size_t size)
{
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}

std::uint16_t IdFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    return (*end == '\0' && value <= 0xffff) ? static_cast<std::uint16_t>(value) : 0;
}

// The index-th receiver of an enumeration, or null.
const hid_device_info* Nth(const hid_device_info* list, int index)
{
    for (; list && index > 0; --index)
        list = list->next;
    return index == 0 ? list : nullptr;
}

}  // namespace

HidPenReceiver::HidPenReceiver(std::uint16_t vendor_id, std::uint16_t product_id)
    : vendor_id_(vendor_id), product_id_(product_id)
{
    hid_init();
}

HidPenReceiver::~HidPenReceiver()
{
    Close();
}

void HidPenReceiver::IdsFromEnvironment(std::uint16_t* vendor_id, std::uint16_t* product_id)
{
    *vendor_id = IdFromEnvironment("MIROLAN_PEN_VID");
    *product_id = IdFromEnvironment("MIROLAN_PEN_PID");
}

void HidPenReceiver::Open(int mode, PenPacketCallback callback, void* context)
{
    {
        // Taking this mutex waits for a callback in progress, so after a detach the reader no
        // longer uses the old context. The device itself stays open until Close.
        std::lock_guard<std::mutex> delivery(delivery_mutex_);
        callback_ = callback;
        context_ = callback ? context : nullptr;
    }
    if (callback)
        OpenDevice();
}

void HidPenReceiver::OpenDevice()
{
    std::lock_guard<std::mutex> lock(device_mutex_);
    // hidapi reads an id of 0 as any id, so without this check two unset ids would open whatever
    // HID device comes first. A handle that is already open is kept.
    if (device_ || !Configured())
        return;
    hid_device_info* list = hid_enumerate(vendor_id_, product_id_);
    if (list)
        device_ = hid_open_path(list->path);
    hid_free_enumeration(list);
    failed_ = false;
}

void HidPenReceiver::Start()
{
    std::lock_guard<std::mutex> lock(device_mutex_);
    // A thread that ended after a failed read is still joinable, so a new one starts only after
    // Close has joined it.
    if (!device_ || reader_.joinable())
        return;
    stop_reader_ = false;
    reader_ = std::thread(&HidPenReceiver::ReadReports, this, device_);
}

void HidPenReceiver::Close()
{
    std::lock_guard<std::mutex> lock(device_mutex_);
    // The reader may still be inside hid_read_timeout, so it must be gone before the handle is
    // closed.
    StopReader();
    if (device_)
        hid_close(device_);
    device_ = nullptr;
}

// Called with device_mutex_ held.
void HidPenReceiver::StopReader()
{
    stop_reader_ = true;
    if (reader_.joinable())
        reader_.join();
}

bool HidPenReceiver::IsOpen()
{
    std::lock_guard<std::mutex> lock(device_mutex_);
    return device_ && !failed_;
}

void HidPenReceiver::ReadReports(hid_device_* device)
{
    unsigned char report[kPenPacketSize + 2];
    while (!stop_reader_) {
        const int got = hid_read_timeout(device, report, sizeof(report), kReadTimeoutMs);
        if (got > 0) {
            Deliver(report, got);
        } else if (got < 0) {
            // Set before the packet goes out, so that IsOpen already answers false by the time the
            // driver handles it.
            failed_ = true;
            unsigned char status[kPenPacketSize] = {kReceiverStatusOpcode};
            Deliver(status, kPenPacketSize);
            return;
        }
    }
}

void HidPenReceiver::Deliver(const unsigned char* packet, int length)
{
    std::lock_guard<std::mutex> delivery(delivery_mutex_);
    if (callback_)
        callback_(packet, length, context_);
}

void HidPenReceiver::WriteCommand(unsigned char kind, const unsigned char* arguments, int count)
{
    // The buffer has 63 bytes, two of them for the report id and the kind, so count may be at most
    // 61; the callers pass 1 or 4.
    unsigned char report[kPenPacketSize + 1] = {0, kind};
    std::memcpy(report + 2, arguments, static_cast<std::size_t>(count));
    std::lock_guard<std::mutex> lock(device_mutex_);
    if (device_)
        hid_write(device_, report, sizeof(report));
}

void HidPenReceiver::SendReceiverCommand(int code)
{
    const unsigned char argument = static_cast<unsigned char>(code);
    WriteCommand(kReceiverCommand, &argument, 1);
}

void HidPenReceiver::SendPadCommand(unsigned char command)
{
    WriteCommand(kPadCommand, &command, 1);
}

void HidPenReceiver::SetTargetSize(int width, int height)
{
    // Bits above the sixteenth are lost. A target of 1366 by 760 goes out as 0x56 0x05 0xf8 0x02.
    const unsigned char arguments[4] = {
        static_cast<unsigned char>(width & 0xff), static_cast<unsigned char>((width >> 8) & 0xff),
        static_cast<unsigned char>(height & 0xff), static_cast<unsigned char>((height >> 8) & 0xff)};
    WriteCommand(kTargetSize, arguments, 4);
}

int HidPenReceiver::GetReceiverCount()
{
    if (!Configured())
        return 0;
    hid_device_info* list = hid_enumerate(vendor_id_, product_id_);
    int count = 0;
    for (const hid_device_info* entry = list; entry; entry = entry->next)
        ++count;
    hid_free_enumeration(list);
    return count;
}

bool HidPenReceiver::GetReceiverInfo(int index, PenReceiverInfo* info)
{
    if (!Configured() || !info)
        return false;
    hid_device_info* list = hid_enumerate(vendor_id_, product_id_);
    const hid_device_info* entry = Nth(list, index);
    if (entry) {
        // Cleared only once an entry is found; otherwise the caller's record stays as it was.
        std::memset(info, 0, sizeof(*info));
        CopyText(entry->path, info->path, sizeof(info->path));
        CopyWide(entry->manufacturer_string, info->manufacturer, sizeof(info->manufacturer));
        CopyWide(entry->product_string, info->product, sizeof(info->product));
        info->vendor_id = entry->vendor_id;
        info->product_id = entry->product_id;
        info->release = entry->release_number;
    }
    hid_free_enumeration(list);
    return entry != nullptr;
}

void HidPenReceiver::GetReceiverDetail(int index, PenReceiverDetail* detail)
{
    if (!Configured() || !detail)
        return;
    hid_device_info* list = hid_enumerate(vendor_id_, product_id_);
    if (const hid_device_info* entry = Nth(list, index)) {
        std::memset(detail, 0, sizeof(*detail));
        CopyWide(entry->serial_number, detail->serial, sizeof(detail->serial));
        detail->interface_number = entry->interface_number;
        detail->usage_page = entry->usage_page;
        detail->usage = entry->usage;
    }
    hid_free_enumeration(list);
}

}  // namespace velqo
