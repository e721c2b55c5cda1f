/*
 * Cuts a long UTF-8 text into numbered pieces and turns a piece into its JSON payload and back.
 * The pieces' data joined in serial order is the original text, byte for byte. Reading checks the
 * kind and range of each member by itself; whether the numbers fit together is left to whoever
 * joins the pieces.
 */
#include "mirolan/classroom/wire/message_pieces.h"

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>

namespace velqo {

namespace {

// In UTF-8 the bytes after a character's first one have the bit form 10xxxxxx.
bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Length of the piece that starts at begin: as many bytes as fit, moved back
// to the start of a character cut in two. A UTF-8 character has at most
// three continuation bytes; text that is not UTF-8 there is cut where it is.
size_t PieceLength(const std::string& text, size_t begin)
{
    // Example: a three-byte character starting at offset 5119 makes the byte at 5120 a
    // continuation byte, so the piece shrinks to 5119 and the next begins with that character. The
    // result is above 0 while text is left, which the loop in CutIntoPieces needs to end.
    const size_t left = text.size() - begin;
    if (left <= static_cast<size_t>(kPieceLimit))
        return left;
    size_t length = kPieceLimit;
    for (int back = 0; back < 3 && length > 0 && IsContinuationByte(text[begin + length]); ++back)
        --length;
    if (length == 0 || IsContinuationByte(text[begin + length]))
        return kPieceLimit;
    return length;
}

// Both bounds are inclusive, and out is written only on success. The int32 limits are exact as
// doubles, so the cast in ReadInt32 cannot overflow.
bool ReadWhole(const QJsonValue& value, double low, double high, double* out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return false;
    *out = number;
    return true;
}

bool ReadInt32(const QJsonValue& value, int32_t* out)
{
    double number = 0;
    if (!ReadWhole(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &number))
        return false;
    *out = static_cast<int32_t>(number);
    return true;
}

}  // namespace

std::vector<MessageFragment> CutIntoPieces(const std::string& text, int64_t id)
{
    std::vector<MessageFragment> pieces;
    // A text whose length does not fit the 32-bit tSize also gives no pieces.
    if (text.size() <= static_cast<size_t>(kPieceLimit) ||
        text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return pieces;
    // Example: 12000 ASCII bytes become pieces of 5120, 5120 and 1760 bytes with serials 0, 1 and
    // 2, the third marked last.
    for (size_t begin = 0; begin < text.size();) {
        const size_t length = PieceLength(text, begin);
        MessageFragment piece;
        piece.id = id;
        piece.tSize = static_cast<int32_t>(text.size());
        piece.serial = static_cast<int32_t>(pieces.size());
        piece.dSize = static_cast<int32_t>(length);
        piece.data = text.substr(begin, length);
        begin += length;
        piece.last = begin == text.size();
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

QJsonObject FragmentPayload(const MessageFragment& piece)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("id"), static_cast<qint64>(piece.id));
    payload.insert(QStringLiteral("tSize"), piece.tSize);
    payload.insert(QStringLiteral("dSize"), piece.dSize);
    payload.insert(QStringLiteral("serial"), piece.serial);
    payload.insert(QStringLiteral("last"), piece.last);
    // QString decodes UTF-8 here. Half a character would become a replacement character and change
    // the joined length, hence the cuts at character boundaries.
    payload.insert(QStringLiteral("data"), QString::fromStdString(piece.data));
    return payload;
}

bool ReadFragment(const QJsonObject& payload, MessageFragment* out)
{
    // Filled locally and moved out at the end, so out stays untouched when a member fails.
    MessageFragment piece;
    // Ids are seconds since 1970: whole numbers well inside a double's exact
    // range, kept 64 bits wide so they outlast 2038.
    double id = 0;
    if (!ReadWhole(payload.value(QStringLiteral("id")), -9007199254740992.0, 9007199254740992.0, &id))
        return false;
    piece.id = static_cast<int64_t>(id);
    if (!ReadInt32(payload.value(QStringLiteral("tSize")), &piece.tSize) ||
        !ReadInt32(payload.value(QStringLiteral("dSize")), &piece.dSize) ||
        !ReadInt32(payload.value(QStringLiteral("serial")), &piece.serial))
        return false;
    const QJsonValue last = payload.value(QStringLiteral("last"));
    const QJsonValue data = payload.value(QStringLiteral("data"));
    if (!last.isBool() || !data.isString())
        return false;
    piece.last = last.toBool();
    // Back to UTF-8 bytes, the unit in which tSize counts.
    piece.data = data.toString().toStdString();
    *out = std::move(piece);
    return true;
}

}  // namespace velqo
