#include "libbedrock/api/json_value_reader.h"

// The parsed document's own storage, read in place (Qt 5.15's layout).
#include <QtCore/private/qcborvalue_p.h>
#include <QtCore/private/qjson_p.h>

#include <QCborArray>
#include <QJsonArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velqo {
namespace {

// A reply number as a wide integer: exact for integers, nearest (half up) for
// fractions, saturated at the ends, 0 for NaN.
struct WideNumber {
    bool negative = false;
    uint64_t magnitude = 0;
};

WideNumber FromSigned(int64_t v)
{
    if (v >= 0)
        return {false, static_cast<uint64_t>(v)};
    return {true, static_cast<uint64_t>(-(v + 1)) + 1u};
}

WideNumber FromDouble(double d)
{
    if (std::isnan(d))
        return {};
    const double rounded = std::floor(d + 0.5);
    if (rounded >= 18446744073709551616.0)
        return {false, std::numeric_limits<uint64_t>::max()};
    if (rounded <= -9223372036854775808.0)
        return {true, uint64_t{1} << 63};
    if (rounded >= 0)
        return {false, static_cast<uint64_t>(rounded)};
    return FromSigned(static_cast<int64_t>(rounded));
}

WideNumber FromText(const QString& text)
{
    bool ok = false;
    const qlonglong s = text.toLongLong(&ok);
    if (ok)
        return FromSigned(s);
    if (!text.contains(QLatin1Char('-'))) {
        const qulonglong u = text.toULongLong(&ok);
        if (ok)
            return {false, u};
    }
    return {};
}

WideNumber ToWide(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return {false, value.toBool() ? 1u : 0u};
        case QJsonValue::Double: {
            // Integers keep every digit; only fractions go through a double.
            const QVariant v = value.toVariant();
            if (v.type() == QVariant::LongLong)
                return FromSigned(v.toLongLong());
            return FromDouble(value.toDouble());
        }
        case QJsonValue::String:
            return FromText(value.toString());
        default:
            return {};
    }
}

// The same reading of a member viewed in the parsed document, whose numbers
// are already integers or doubles.
WideNumber ToWide(const QCborValue& value)
{
    switch (value.type()) {
        case QCborValue::False:
            return {};
        case QCborValue::True:
            return {false, 1u};
        case QCborValue::Integer:
            return FromSigned(value.toInteger());
        case QCborValue::Double:
            return FromDouble(value.toDouble());
        case QCborValue::String:
            return FromText(value.toString());
        default:
            return {};
    }
}

template <typename T>
T Clamp(const WideNumber& n)
{
    using Limits = std::numeric_limits<T>;
    if (n.negative) {
        if constexpr (!Limits::is_signed) {
            return 0;
        } else {
            const uint64_t lowest = static_cast<uint64_t>(-(Limits::min() + 1)) + 1u;
            if (n.magnitude >= lowest)
                return Limits::min();
            return static_cast<T>(-static_cast<int64_t>(n.magnitude));
        }
    }
    if (n.magnitude >= static_cast<uint64_t>(Limits::max()))
        return Limits::max();
    return static_cast<T>(n.magnitude);
}

}  // namespace

int32_t JsonToInt32(const QJsonValue& value)
{
    return Clamp<int32_t>(ToWide(value));
}
uint32_t JsonToUInt32(const QJsonValue& value)
{
    return Clamp<uint32_t>(ToWide(value));
}
int64_t JsonToInt64(const QJsonValue& value)
{
    return Clamp<int64_t>(ToWide(value));
}
uint64_t JsonToUInt64(const QJsonValue& value)
{
    return Clamp<uint64_t>(ToWide(value));
}

JsonMemberReader::JsonMemberReader(const char* const* keys, size_t count) : keys_(keys, keys + count) {}

namespace {

// Whether a stored key is key (ASCII): UTF-16 keys (written with escapes)
// by Qt's comparison, the others byte for byte, since UTF-8 that is not
// ASCII never equals an ASCII key.
bool KeyIs(const std::string& key, const char* bytes, qsizetype length, bool utf16)
{
    if (utf16)
        return QtPrivate::compareStrings(QStringView(reinterpret_cast<const QChar*>(bytes), length / 2),
                                         QLatin1String(key.data(), int(key.size()))) == 0;
    return size_t(length) == key.size() && (length == 0 || std::memcmp(bytes, key.data(), key.size()) == 0);
}

}  // namespace

size_t JsonMemberReader::Match(size_t position, const QCborContainerPrivate& container, qsizetype element)
{
    const QtCbor::Element& stored = container.elements.at(element);
    if (stored.type != QCborValue::String || keys_.empty())
        return kNoKey;
    // The stored key is looked at once, then compared with the key its
    // position held last (nearly always the one), and the others after it.
    const QtCbor::ByteData* bytes = container.byteData(stored);
    const char* data = bytes ? bytes->byte() : nullptr;
    const qsizetype length = bytes ? bytes->len : 0;
    const bool utf16 = bytes && (stored.flags & QtCbor::Element::StringIsUtf16);
    size_t& hint = hints_[position];
    if (KeyIs(keys_[hint], data, length, utf16))
        return hint;
    size_t k = hint;
    for (size_t tried = 1; tried < keys_.size(); ++tried) {
        if (++k == keys_.size())
            k = 0;
        if (KeyIs(keys_[k], data, length, utf16)) {
            hint = k;
            return k;
        }
    }
    return kNoKey;
}

JsonObjectView::JsonObjectView(const QJsonObject& object)
{
    // The same storage seen as CBOR, shared, not converted; the object
    // keeps it alive.
    container_ = QJsonPrivate::Value::container(QCborValue(QCborMap::fromJsonObject(object)));
}

namespace {

const QCborContainerPrivate* ObjectAt(const QCborContainerPrivate& array, qsizetype index)
{
    const QtCbor::Element& element = array.elements.at(index);
    if (element.type != QCborValue::Map || !(element.flags & QtCbor::Element::IsContainer))
        return nullptr;
    return element.container;
}

}  // namespace

void JsonArrayObjects::Walk(const QJsonArray& array, Callback callback, void* context)
{
    const QCborValue list(QCborArray::fromJsonArray(array));
    const QCborContainerPrivate* container = QJsonPrivate::Value::container(list);
    if (!container)
        return;
    const qsizetype count = container->elements.size();
    for (qsizetype i = 0; i < count; ++i)
        callback(context, JsonObjectView(ObjectAt(*container, i)));
}

void JsonMemberReader::VisitMembers(const JsonObjectView& object, Callback callback, void* context)
{
    // The members are the key and value elements of one container, in order.
    const QCborContainerPrivate* container = object.container_;
    if (!container)
        return;
    const qsizetype members = container->elements.size() / 2;
    // A position met for the first time starts from the key at its index.
    for (size_t position = hints_.size(); position < size_t(members); ++position)
        hints_.push_back(position % std::max<size_t>(keys_.size(), 1));
    for (qsizetype position = 0; position < members; ++position) {
        const size_t k = Match(size_t(position), *container, 2 * position);
        if (k != kNoKey)
            callback(context, k, JsonMember(container, 2 * position + 1));
    }
}

void JsonMemberReader::Read(const QJsonObject& object, std::vector<QCborValue>& values)
{
    // Values are overwritten where found and cleared only where not: a
    // fresh list per object costs more than reading it.
    values.resize(keys_.size());
    found_.assign(keys_.size(), false);
    Visit(object, [&](size_t k, const JsonMember& member) {
        values[k] = member.Value();
        found_[k] = true;
    });
    for (size_t k = 0; k < keys_.size(); ++k) {
        if (!found_[k])
            values[k] = QCborValue(QCborValue::Undefined);
    }
}

namespace {

// How many characters from the start are ASCII, four at a time.
int AsciiPrefix(const char16_t* chars, int size)
{
    int i = 0;
    for (; size - i >= 4; i += 4) {
        uint64_t block = 0;
        std::memcpy(&block, chars + i, sizeof block);
        if (block & 0xFF80FF80FF80FF80ull)
            break;
    }
    while (i < size && chars[i] < 0x80)
        ++i;
    return i;
}

// UTF-8 of text, written straight into the string, without the QByteArray
// that toUtf8 would make first. Text with surrogates (rare in replies) goes
// through toUtf8, which also decides what an unpaired one becomes.
std::string Utf8Text(QStringView text)
{
    const int size = int(text.size());
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.data());
    // Sized for ASCII first (most texts, short ones kept inline), grown for
    // three bytes a character only at the first that is not.
    const int ascii = AsciiPrefix(chars, size);
    std::string out(static_cast<size_t>(size), '\0');
    // No early exit in this loop: the compiler narrows many at a time.
    for (int k = 0; k < ascii; ++k)
        out[static_cast<size_t>(k)] = static_cast<char>(chars[k]);
    int i = ascii;
    if (i == size)
        return out;
    out.resize(static_cast<size_t>(i) + static_cast<size_t>(size - i) * 3);
    size_t at = static_cast<size_t>(i);
    for (; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            out[at++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[at++] = static_cast<char>(0xC0 | (c >> 6));
            out[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return text.toUtf8().toStdString();
        } else {
            out[at++] = static_cast<char>(0xE0 | (c >> 12));
            out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[at++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(at);
    return out;
}

bool StartsWithByteOrderMark(const QtCbor::ByteData& bytes)
{
    return bytes.len >= 3 && std::memcmp(bytes.byte(), "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

std::string MemberToText(const QCborValue& value)
{
    return value.isString() ? Utf8Text(value.toString()) : std::string();
}

bool JsonMember::IsNullOrMissing() const
{
    const QCborValue::Type type = container_->elements.at(index_).type;
    return type == QCborValue::Null || type == QCborValue::Undefined;
}

std::string JsonMember::Text() const
{
    std::string text;
    TextTo(text);
    return text;
}

void JsonMember::TextTo(std::string& out) const
{
    const QtCbor::Element& element = container_->elements.at(index_);
    const QtCbor::ByteData* bytes =
        element.type == QCborValue::String ? container_->byteData(element) : nullptr;
    if (!bytes) {
        out.clear();
    } else if (element.flags & QtCbor::Element::StringIsUtf16) {
        out = Utf8Text(bytes->asStringView());
    } else if (StartsWithByteOrderMark(*bytes)) {
        // The value's text drops it; that text is taken as it is.
        out = Utf8Text(bytes->toUtf8String());
    } else {
        // ASCII, or UTF-8 as the reply wrote it: Qt's parser keeps a
        // string's own bytes once it has checked them, so they are the text.
        out.assign(bytes->byte(), size_t(bytes->len));
    }
}

QCborValue JsonMember::Value() const
{
    return container_->valueAt(index_);
}

QJsonValue JsonMember::JsonValue() const
{
    return QJsonPrivate::Value::fromTrustedCbor(Value());
}

uint32_t MemberToUInt32(const QCborValue& value)
{
    return Clamp<uint32_t>(ToWide(value));
}

std::string JsonToText(const QJsonValue& value)
{
    return value.isString() ? Utf8Text(value.toString()) : std::string();
}

std::string JsonToVariantText(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::String:
        case QJsonValue::Double:
        case QJsonValue::Bool:
            return value.toVariant().toString().toUtf8().toStdString();
        default:
            return {};
    }
}

bool JsonToVariantBool(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double: {
            const double d = value.toDouble();
            return d != 0.0 && !std::isnan(d);
        }
        case QJsonValue::String: {
            const QString text = value.toString();
            return !(text.isEmpty() || text == QLatin1String("0") ||
                     text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        }
        default:
            return false;
    }
}

QJsonObject JsonToObject(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

namespace {

int32_t Convert(const QJsonValue& value, const int32_t*)
{
    return JsonToInt32(value);
}
uint32_t Convert(const QJsonValue& value, const uint32_t*)
{
    return JsonToUInt32(value);
}
std::string Convert(const QJsonValue& value, const std::string*)
{
    return JsonToText(value);
}

}  // namespace

template <typename T>
T ReadJsonField(const QJsonValue& value, T& field, const T& defaultValue)
{
    field = IsNullOrMissing(value) ? defaultValue : Convert(value, static_cast<const T*>(nullptr));
    return field;
}

template int32_t ReadJsonField<int32_t>(const QJsonValue&, int32_t&, const int32_t&);
template uint32_t ReadJsonField<uint32_t>(const QJsonValue&, uint32_t&, const uint32_t&);
template std::string ReadJsonField<std::string>(const QJsonValue&, std::string&, const std::string&);

}  // namespace velqo
