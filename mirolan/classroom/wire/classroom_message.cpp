/*
 * Turns classroom messages into text and back. The envelope goes through the struct JSON writer
 * and reader, while payload objects and arrays take the indented form of QJsonDocument, written
 * either by Qt or by hand where the text may be long or is sent often. The handwritten forms share
 * one escaping routine, so their output depends on it matching Qt's. Both writer classes gather
 * their content over several calls and give it up in Finish, which therefore comes last.
 */
#include "mirolan/classroom/wire/classroom_message.h"

#include "libcomms/struct_json_reader.h"
#include "libcomms/struct_json_writer.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cstring>
#include <exception>

namespace velqo {

std::string WriteEnvelope(const ClassroomMessage& message)
{
    StructJsonWriter writer;
    // A board state's payload is megabytes; escaping adds a little.
    const size_t texts = message.methodtype.size() + message.methodparam.size() + message.scaling.size();
    // The names, quotes and braces of a compact envelope take 47 characters, which the 64 covers;
    // the eighth is an allowance for escapes.
    writer.Reserve(texts + texts / 8 + 64);
    return writer.Serialize(message);
}

bool ReadEnvelope(const std::string& text, ClassroomMessage* out)
{
    // Read into a local first, so that an exception halfway through leaves no partly filled
    // message in out.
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
        // Where char is signed, UTF-8 bytes from 0x80 up would compare as negative and be escaped
        // as control characters.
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

std::string PayloadTextWith(QJsonObject payload, const char* key, const std::string& text)
{
    // Written with the member empty, then the text escaped into its place:
    // members sit one a line at four blanks, and no text of another member
    // can hold a line end unescaped.
    payload.insert(QLatin1String(key), QString());
    const std::string around = PayloadText(payload);
    // Exactly four blanks between the line end and the quote pick the top-level member; one of the
    // same name in a nested object sits deeper and does not match.
    const std::string member = std::string("\n    \"") + key + "\": \"\"";
    const size_t at = around.find(member);
    if (at == std::string::npos)
        return around;
    // Steps back over the two quotes of the empty text, since AppendEscaped writes its own. For
    // key "ab" the member is 13 characters long, so the text goes in at 11 and the rest resumes at
    // 13.
    const size_t value = at + member.size() - 2;
    std::string out;
    out.reserve(around.size() + text.size() + text.size() / 8 + 16);
    out.append(around, 0, value);
    AppendEscaped(out, text);
    out.append(around, value + 2, std::string::npos);
    return out;
}

IndentedTextArrayWriter::IndentedTextArrayWriter(size_t expected_size)
{
    out_.reserve(expected_size + 4);
    out_ += "[\n";
}

void IndentedTextArrayWriter::Append(const std::string& text)
{
    // The separator goes before a text, not after it, so the last one has no comma behind it and
    // the number of texts need not be known.
    out_ += empty_ ? "    " : ",\n    ";
    empty_ = false;
    AppendEscaped(out_, text);
}

std::string IndentedTextArrayWriter::Finish()
{
    out_ += empty_ ? "]\n" : "\n]\n";
    // Moves the buffer out along with its opening bracket, so nothing can be appended for a second
    // array.
    return std::move(out_);
}

// Stores the value as finished JSON text, leaving Finish only to sort and join. The name is kept
// as a pointer, not copied, so it must stay valid until Finish; a string literal does.
void IndentedObjectWriter::AddText(const char* name, const std::string& text)
{
    std::string value;
    value.reserve(text.size() + 2);
    AppendEscaped(value, text);
    members_.emplace_back(name, std::move(value));
}

void IndentedObjectWriter::AddText(const char* name, const QString& text)
{
    AddText(name, text.toStdString());
}

void IndentedObjectWriter::AddNumber(const char* name, int64_t number)
{
    // Qt writes a whole number of at most 2^53 as its digits.
    members_.emplace_back(name, QByteArray::number(static_cast<qlonglong>(number)).toStdString());
}

void IndentedObjectWriter::AddTruth(const char* name, bool value)
{
    members_.emplace_back(name, value ? "true" : "false");
}

std::string IndentedObjectWriter::Finish()
{
    // Compares by byte value, so "Z" comes before "a".
    std::stable_sort(members_.begin(), members_.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
    // The 4 is for the two brace lines, and the 10 for each member's blanks, quotes, colon, comma
    // and line end. One member "a" with value 5 reserves 16 bytes and fills 15, as the last member
    // has no comma.
    size_t size = 4;
    for (const auto& [name, value] : members_)
        size += std::strlen(name) + value.size() + 10;
    std::string out;
    out.reserve(size);
    out += "{\n";
    for (size_t i = 0; i < members_.size(); ++i) {
        out += "    \"";
        out += members_[i].first;
        out += "\": ";
        out += members_[i].second;
        out += i + 1 < members_.size() ? ",\n" : "\n";
    }
    out += "}\n";
    members_.clear();
    return out;
}

std::string IndentedTextArray(const std::vector<std::string>& texts)
{
    size_t size = 4;
    for (const std::string& text : texts)
        size += text.size() + text.size() / 8 + 8;
    IndentedTextArrayWriter writer(size);
    for (const std::string& text : texts)
        writer.Append(text);
    return writer.Finish();
}

bool ParsePayloadObject(const std::string& text, QJsonObject* out)
{
    QJsonParseError error;
    // The byte array only points at the bytes of text, which outlive the parse. On failure out
    // keeps its old value, unlike in ReadEnvelope.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *out = document.object();
    return true;
}

}  // namespace velqo
