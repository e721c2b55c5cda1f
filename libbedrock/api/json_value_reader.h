#pragma once

// Value readers shared by the reply parsers. A missing key reads like null.
// Numbers are rounded to the nearest integer (a half going up) and clamped to
// the target's range before conversion, so no reply value, however large,
// negative or odd, reaches an undefined conversion.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

// A reply number as a wide integer: exact for integers, nearest (half up) for
// fractions, saturated at the ends, 0 for NaN; Clamped gives it in a target
// type, saturated at that type's ends. Every reader of reply numbers goes
// through it, whichever parser read the reply.
struct WideNumber {
    bool negative = false;
    uint64_t magnitude = 0;

    static WideNumber FromSigned(int64_t value);
    static WideNumber FromUnsigned(uint64_t value);
    static WideNumber FromDouble(double value);
    // A decimal integer text (Qt's toLongLong, then toULongLong); 0 else.
    static WideNumber FromText(const QString& text);

    // Instances: int32_t, uint32_t, int64_t, uint64_t.
    template <typename T>
    T Clamped() const;
};

// The Qt variant conversions to numbers: a number rounds, a decimal text is
// parsed, true reads 1; anything else (null, false, arrays, objects, other
// texts) reads 0. Out-of-range values are clamped.
int32_t JsonToInt32(const QJsonValue& value);
uint32_t JsonToUInt32(const QJsonValue& value);
int64_t JsonToInt64(const QJsonValue& value);
uint64_t JsonToUInt64(const QJsonValue& value);

// The JSON string's UTF-8 text; any other type gives empty text.
std::string JsonToText(const QJsonValue& value);
// The Qt variant conversion to text: a string as is, a number as Qt writes a
// double, true/false as words, anything else empty.
std::string JsonToVariantText(const QJsonValue& value);
// The Qt variant conversion to bool: true, a non-zero number, or a text other
// than empty, "0" and "false" (any case) give true.
bool JsonToVariantBool(const QJsonValue& value);
// The value as an object; anything else reads as an empty object.
QJsonObject JsonToObject(const QJsonValue& value);

// An object's values by Latin-1 key: fields("name") is
// object.value("name"), missing keys included.
class JsonFields {
public:
    explicit JsonFields(QJsonObject object) : object_(std::move(object)) {}
    QJsonValue operator()(const char* key) const { return object_.value(QLatin1String(key)); }
    const QJsonObject& Object() const { return object_; }

private:
    QJsonObject object_;
};

// Appends read(element as object) for every element of an array; any other
// value appends nothing.
template <typename Item, typename Reader>
void AppendJsonObjects(const QJsonValue& value, std::vector<Item>& list, Reader read)
{
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    list.reserve(list.size() + static_cast<size_t>(array.size()));
    for (const QJsonValue& element : array)
        list.push_back(read(JsonToObject(element)));
}

inline bool IsNullOrMissing(const QJsonValue& value)
{
    return value.isNull() || value.isUndefined();
}

// Null or missing gives the default; otherwise the conversion of the field's
// kind. Returns the field's new value. Instances: int32_t, uint32_t,
// std::string.
template <typename T>
T ReadJsonField(const QJsonValue& value, T& field, const T& defaultValue);

extern template int32_t ReadJsonField<int32_t>(const QJsonValue&, int32_t&, const int32_t&);
extern template uint32_t ReadJsonField<uint32_t>(const QJsonValue&, uint32_t&, const uint32_t&);
extern template std::string ReadJsonField<std::string>(const QJsonValue&, std::string&, const std::string&);

}  // namespace velqo
