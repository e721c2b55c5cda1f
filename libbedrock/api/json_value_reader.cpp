/*
 * Converts loosely typed JSON values into C++ numbers, texts, booleans and objects without ever
 * reporting an error. A number of any source (boolean, number or text) first becomes a WideNumber,
 * a sign and a 64-bit magnitude, which covers both the signed and the unsigned 64-bit range;
 * Clamped then narrows it to the wanted type. Texts are encoded to UTF-8 by hand for speed.
 * ReadJsonField sits on top and adds a default for null or missing values.
 */
#include "libbedrock/api/json_value_reader.h"

#include <QJsonArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velqo {

WideNumber WideNumber::FromSigned(int64_t value)
{
    if (value >= 0)
        return {false, static_cast<uint64_t>(value)};
    // Adding 1 before negating keeps the lowest int64_t from overflowing: -9223372036854775808
    // becomes -9223372036854775807, then 9223372036854775807, and the final unsigned 1 gives
    // 9223372036854775808.
    return {true, static_cast<uint64_t>(-(value + 1)) + 1u};
}

WideNumber WideNumber::FromUnsigned(uint64_t value)
{
    return {false, value};
}

WideNumber WideNumber::FromDouble(double value)
{
    // NaN fails every comparison below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value))
        return {};
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2. The limits are tested before the casts,
    // because casting a double outside the integer's range is undefined; infinities end at the
    // limits too.
    const double rounded = std::floor(value + 0.5);
    if (rounded >= 18446744073709551616.0)
        return {false, std::numeric_limits<uint64_t>::max()};
    if (rounded <= -9223372036854775808.0)
        return {true, uint64_t{1} << 63};
    if (rounded >= 0)
        return {false, static_cast<uint64_t>(rounded)};
    return FromSigned(static_cast<int64_t>(rounded));
}

// Tries signed first, then unsigned for values above 9223372036854775807. A text with a minus sign
// skips the second try, so it cannot turn into a large positive number. Text that is no whole
// number, such as "12.5", or that fits neither type gives the default number, not a limit.
WideNumber WideNumber::FromText(const QString& text)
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

// Saturates instead of wrapping: 3000000000 becomes 2147483647 as int32_t and stays as it is as
// uint32_t, while any negative number becomes 0 in an unsigned type.
template <typename T>
T WideNumber::Clamped() const
{
    using Limits = std::numeric_limits<T>;
    if (negative) {
        if constexpr (!Limits::is_signed) {
            return 0;
        } else {
            // The magnitude of T's minimum, 2147483648 for int32_t. Returning the minimum from
            // there on leaves only magnitudes that int64_t can hold for the negation below.
            const uint64_t lowest = static_cast<uint64_t>(-(Limits::min() + 1)) + 1u;
            if (magnitude >= lowest)
                return Limits::min();
            return static_cast<T>(-static_cast<int64_t>(magnitude));
        }
    }
    if (magnitude >= static_cast<uint64_t>(Limits::max()))
        return Limits::max();
    return static_cast<T>(magnitude);
}

// The template's body is in this source file, so a type used elsewhere needs its instantiation
// here or the program does not link.
template int32_t WideNumber::Clamped<int32_t>() const;
template uint32_t WideNumber::Clamped<uint32_t>() const;
template int64_t WideNumber::Clamped<int64_t>() const;
template uint64_t WideNumber::Clamped<uint64_t>() const;

namespace {

WideNumber ToWide(const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            return {false, value.toBool() ? 1u : 0u};
        case QJsonValue::Double: {
            // Integers keep every digit; only fractions go through a double.
            const QVariant v = value.toVariant();
            // A double would lose digits above 2^53: 9007199254740993 would come out as
            // 9007199254740992.
            if (v.type() == QVariant::LongLong)
                return WideNumber::FromSigned(v.toLongLong());
            return WideNumber::FromDouble(value.toDouble());
        }
        case QJsonValue::String:
            return WideNumber::FromText(value.toString());
        default:
            return {};
    }
}

}  // namespace

// This and the three readers below differ only in the final clamp: -1 stays -1 in the signed ones
// and becomes 0 in the unsigned ones.
int32_t JsonToInt32(const QJsonValue& value)
{
    return ToWide(value).Clamped<int32_t>();
}
uint32_t JsonToUInt32(const QJsonValue& value)
{
    return ToWide(value).Clamped<uint32_t>();
}
int64_t JsonToInt64(const QJsonValue& value)
{
    return ToWide(value).Clamped<int64_t>();
}
uint64_t JsonToUInt64(const QJsonValue& value)
{
    return ToWide(value).Clamped<uint64_t>();
}

namespace {

// How many characters from the start are ASCII, four at a time.
int AsciiPrefix(const char16_t* chars, int size)
{
    int i = 0;
    for (; size - i >= 4; i += 4) {
        uint64_t block = 0;
        // Copied with memcpy because the characters need not be aligned for a 64-bit read.
        std::memcpy(&block, chars + i, sizeof block);
        // The mask tests bits 7 to 15 of each character, which are all zero only for ASCII. It is
        // the same for each of the four, so byte order does not matter.
        if (block & 0xFF80FF80FF80FF80ull)
            break;
    }
    // Finds the exact end inside a block that failed, and handles the last characters when fewer
    // than four remain.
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
    // Room for the worst case, since a character outside the surrogates takes at most three bytes:
    // 10 characters with 4 leading ASCII ones get 4 + 6 * 3 = 22.
    out.resize(static_cast<size_t>(i) + static_cast<size_t>(size - i) * 3);
    size_t at = static_cast<size_t>(i);
    for (; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            out[at++] = static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes, five bits and then six: U+00E9 becomes C3 A9.
            out[at++] = static_cast<char>(0xC0 | (c >> 6));
            out[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Drops what was written so far and converts the whole text again.
            return text.toUtf8().toStdString();
        } else {
            // Three bytes, four bits and then six and six: U+20AC becomes E2 82 AC.
            out[at++] = static_cast<char>(0xE0 | (c >> 12));
            out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[at++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Cuts off the unused part of the worst-case size.
    out.resize(at);
    return out;
}

}  // namespace

// Strict about the type: the number 5 gives an empty text here but "5" from JsonToVariantText. The
// temporary QString lives until Utf8Text returns, so the view into it stays valid.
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

// Text is false only when empty, "0" or "false" in any case, so "no" reads as true. A number is
// true unless it is 0 or NaN.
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

// A value of another type gives an empty object, so callers can look up keys without checking
// first.
QJsonObject JsonToObject(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

namespace {

// The unused pointer only selects the overload by its type, as return types cannot; it is passed
// as null and must not be read.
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

// The default stands in for null or missing values only. A value of the wrong type is still
// converted: the number 5 read into a std::string field gives an empty text, not the default.
template <typename T>
T ReadJsonField(const QJsonValue& value, T& field, const T& defaultValue)
{
    field = IsNullOrMissing(value) ? defaultValue : Convert(value, static_cast<const T*>(nullptr));
    return field;
}

// Supporting another field type takes a Convert overload above and an instantiation here.
template int32_t ReadJsonField<int32_t>(const QJsonValue&, int32_t&, const int32_t&);
template uint32_t ReadJsonField<uint32_t>(const QJsonValue&, uint32_t&, const uint32_t&);
template std::string ReadJsonField<std::string>(const QJsonValue&, std::string&, const std::string&);

}  // namespace velqo
