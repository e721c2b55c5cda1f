#include "libbedrock/api/serializable.h"

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

#include <cstdint>
#include <cstring>

namespace velqo {

std::string SerializableKapokImpl::Serialize() const
{
    return {};
}

bool SerializableKapokImpl::Deserialize(const char*)
{
    return false;
}

namespace {

// Well-formed UTF-8 without a byte order mark, surrogates or
// noncharacters: text that a UTF-8 round trip through QString leaves as it
// is.
bool IsPlainUtf8(const unsigned char* text, size_t length)
{
    if (length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        return false;
    size_t i = 0;
    while (i < length) {
        // Replies are mostly ASCII: eight bytes at a time while they are.
        uint64_t block = 0;
        if (length - i >= sizeof block) {
            std::memcpy(&block, text + i, sizeof block);
            if ((block & 0x8080808080808080ull) == 0) {
                i += sizeof block;
                continue;
            }
        }
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (length - i <= size_t(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = text[i + size_t(k)];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const uint32_t lowest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

}  // namespace

bool ParseJsonText(const char* text, QJsonDocument& document)
{
    const size_t length = text ? std::strlen(text) : 0;
    const QByteArray raw = QByteArray::fromRawData(text, static_cast<int>(length));
    QJsonParseError error{};
    // Qt's parser takes only well-formed UTF-8, and what it takes reads as
    // after the round trip below; so the text is looked at only when the
    // parser refused it.
    document = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError &&
        !IsPlainUtf8(reinterpret_cast<const unsigned char*>(text), length)) {
        // A UTF-8 round trip only mends invalid sequences; every character,
        // emoji and rare CJK included, survives.
        document = QJsonDocument::fromJson(QString::fromUtf8(raw).toUtf8(), &error);
    }
    return error.error == QJsonParseError::NoError;
}

std::string CompactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace velqo
