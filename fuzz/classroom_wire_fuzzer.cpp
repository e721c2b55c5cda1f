// What a peer's bytes reach on the classroom wire before any model is
// touched: the envelope reader, the piece payload reader and reassembler,
// the points, colour and stroke readers. Nothing may crash, the
// reassembler may never hold more than its cap, and a joined message is
// exactly as long as announced.
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/classroom/wire/fragment_reassembler.h"
#include "mirolan/classroom/wire/message_pieces.h"
#include "mirolan/classroom/wire/stroke_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace velqo;

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void Strokes(const std::string& text)
{
    ReadPoints(text, {0.75f, 1.5f});
    ParseColor(text);
    ReadDrawData(QString::fromStdString(text), {2.0f, 0.5f});
    QJsonObject object;
    if (ParsePayloadObject(text, &object)) {
        StrokeFromMessage(object, {1.0f, 1.0f});
        StrokeFromDrawData(object, {3.0f, 3.0f});
    }
}

// Records of [sender, id, serial, size high, size low, flags, length, data].
void Pieces(const uint8_t* data, size_t size)
{
    FragmentReassembler::Limits limits;
    limits.max_pending_bytes = 64 * 1024;
    limits.max_pending_per_sender = 3;
    FragmentReassembler reassembler(limits);
    int64_t now = 0;
    while (size >= 7) {
        MessageFragment piece;
        const uint32_t sender = data[0] % 4;
        piece.id = data[1] % 8;
        piece.serial = static_cast<int8_t>(data[2]);
        piece.tSize = (data[3] << 8 | data[4]) - 16;
        piece.last = data[5] & 1;
        now += (data[5] >> 1) * 1000;
        const size_t length = std::min<size_t>(data[6], size - 7);
        piece.data.assign(reinterpret_cast<const char*>(data + 7), length);
        piece.dSize = static_cast<int32_t>(length);
        data += 7 + length;
        size -= 7 + length;
        const auto joined = reassembler.Add(sender, piece, now);
        Check(!joined || joined->size() == static_cast<size_t>(piece.tSize));
        Check(reassembler.PendingBytes() <= limits.max_pending_bytes);
    }
}

void Envelope(const std::string& text)
{
    ClassroomMessage message;
    if (!ReadEnvelope(text, &message))
        return;
    QJsonObject payload;
    MessageFragment piece;
    if (ParsePayloadObject(message.methodparam, &payload) && ReadFragment(payload, &piece)) {
        FragmentReassembler reassembler;
        const auto joined = reassembler.Add(1, piece, 0);
        Check(!joined || joined->size() == static_cast<size_t>(piece.tSize));
    }
    Strokes(message.methodparam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            Strokes(text);
            break;
        case 1:
            Pieces(data + 1, size - 1);
            break;
        default:
            Envelope(text);
            break;
    }
    return 0;
}
