#pragma once

// Value readers shared by the reply parsers. A missing key reads like null.
// Numbers are rounded to the nearest integer (a half going up) and clamped to
// the target's range before conversion, so no reply value, however large,
// negative or odd, reaches an undefined conversion.

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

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

// One member's value as the parsed document holds it, valid while the
// document lives: its text is read from the stored bytes, without the QString
// that QCborValue::toString would make first.
class JsonMember {
public:
    JsonMember(const QCborContainerPrivate* container, qsizetype index) : container_(container), index_(index)
    {
    }
    bool IsNullOrMissing() const;
    // MemberToText of the value.
    std::string Text() const;
    // The same text written over out, whose storage is reused.
    void TextTo(std::string& out) const;
    QCborValue Value() const;
    // The value as the object that holds it would give it.
    QJsonValue JsonValue() const;

private:
    const QCborContainerPrivate* container_;
    qsizetype index_;
};

// An object of the parsed document seen in place, valid while the document
// lives; an empty view (of anything that is not an object) has no members.
class JsonObjectView {
public:
    JsonObjectView() = default;
    explicit JsonObjectView(const QJsonObject& object);

private:
    friend class JsonMemberReader;
    friend class JsonArrayObjects;
    explicit JsonObjectView(const QCborContainerPrivate* container) : container_(container) {}
    const QCborContainerPrivate* container_ = nullptr;
};

// each(view) for every element of an array, in order: the view of an
// object, an empty view of anything else. The elements are seen in place,
// with no value or object made (and no shared count touched) per element.
class JsonArrayObjects {
public:
    template <typename Each>
    static void ForEach(const QJsonArray& array, Each each)
    {
        Walk(
            array, [](void* context, const JsonObjectView& view) { (*static_cast<Each*>(context))(view); },
            &each);
    }

private:
    using Callback = void (*)(void* context, const JsonObjectView& view);
    static void Walk(const QJsonArray& array, Callback callback, void* context);
};

// Reads the members of many objects of one shape by a fixed list of ASCII
// keys, each value at the index of its key (undefined where an object has
// none; of a key given twice, the last). Members are viewed in the parsed
// document, not copied, and keys are compared as stored, no QString made:
// each member's key first against the key its position held in the object
// before, since the objects of one reply list their members in the same
// order.
class JsonMemberReader {
public:
    JsonMemberReader(const char* const* keys, size_t count);
    // values: resized to the number of keys.
    void Read(const QJsonObject& object, std::vector<QCborValue>& values);
    // found(k, member) for each member whose key is the k-th, in the
    // object's order: a reader that stores as it goes keeps no list of
    // values.
    template <typename Found>
    void Visit(const QJsonObject& object, Found found)
    {
        Visit(JsonObjectView(object), found);
    }
    template <typename Found>
    void Visit(const JsonObjectView& object, Found found)
    {
        VisitMembers(
            object,
            [](void* context, size_t k, const JsonMember& member) {
                (*static_cast<Found*>(context))(k, member);
            },
            &found);
    }

private:
    using Callback = void (*)(void* context, size_t k, const JsonMember& member);
    void VisitMembers(const JsonObjectView& object, Callback callback, void* context);
    // The index of the key stored at element among the keys, or kNoKey.
    static constexpr size_t kNoKey = size_t(-1);
    size_t Match(size_t position, const QCborContainerPrivate& container, qsizetype element);

    std::vector<std::string> keys_;
    std::vector<size_t> hints_;  // by member position, the key found there last
    std::vector<bool> found_;
};

// JsonToText and JsonToUInt32 for a member read that way, by the same rules.
std::string MemberToText(const QCborValue& value);
uint32_t MemberToUInt32(const QCborValue& value);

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

inline bool IsNullOrMissing(const QCborValue& value)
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
