/*
 * Converts classroom messages between structs and JSON text. Envelopes go through the struct
 * reader and writer, payloads through Qt's JSON classes, and arrays of texts are built by hand.
 * Both parsing functions return false on bad input, but differ in what they leave in the output.
 */
#include "mirolan/classroom/classroom_message.h"

#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>

namespace velqo {

std::string WriteEnvelope(const ClassroomMessage& message)
{
    StructJsonWriter writer;
    return writer.Serialize(message);
}

bool ReadEnvelope(const std::string& text, ClassroomMessage* out)
{
    // Filled apart from the output, so a read that fails halfway never shows through: the caller
    // gets either the completed message or a default one.
    ClassroomMessage read;
    try {
        StructJsonReader reader;
        reader.Parse(text);
        reader.Read(read);
    } catch (const std::exception&) {
        *out = ClassroomMessage();
        return false;
    }
    *out = std::move(read);
    return true;
}

std::string PayloadText(const QJsonObject& payload)
{
    return QJsonDocument(payload).toJson(QJsonDocument::Indented).toStdString();
}

namespace {

// JSON string escaping as QJsonDocument does it: quote, backslash and
// control characters escaped, everything else (UTF-8 included) as it is.
void AppendEscaped(std::string& out, const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, count as below 0x20
        // and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            out += c;
            continue;
        }
        out += '\\';
        switch (byte) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\b':
                out += 'b';
                break;
            case '\f':
                out += 'f';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
        }
    }
    out += '"';
}

}  // namespace

std::string IndentedTextArray(const std::vector<std::string>& texts)
{
    // Four for the brackets and their line ends; each text adds eight for indent, quotes, comma
    // and line end, plus an eighth of its length for escapes. More escapes only make the string
    // grow.
    size_t size = 4;
    for (const std::string& text : texts)
        size += text.size() + text.size() / 8 + 8;
    std::string out;
    out.reserve(size);
    out += "[\n";
    for (size_t i = 0; i < texts.size(); ++i) {
        out += "    ";
        AppendEscaped(out, texts[i]);
        out += i + 1 < texts.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

bool ParsePayloadObject(const std::string& text, QJsonObject* out)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &error);
    // A valid array such as [1] is refused too, and out keeps its old value.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *out = document.object();
    return true;
}

}  // namespace velqo
