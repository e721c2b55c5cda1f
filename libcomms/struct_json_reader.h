#pragma once

// Compact or pretty JSON back into records, field by field in Meta order.
// A member missing from the text, or holding a value of another kind, keeps
// its value. Errors are std::invalid_argument: "json string parse failed",
// "should not be array", "the key is not exist", "arg index out of range".
// A value that should hold a record but is neither an object nor an array
// (text, number, null) reads nothing. An optional member becomes empty on
// null, takes a value of its type's kind, and keeps what it held otherwise.

#include "libcomms/struct_json_codec.h"

#include <string>
#include <tuple>

namespace velqo {

class StructJsonReader : public StructJsonCodec {
public:
    using StructJsonCodec::Parse;
    void Parse(const std::string& text) { Parse(text.data(), text.size()); }

    // Reads record from the root, or from the value of the root's first
    // member when first_member is set.
    template <typename T>
    void Read(T& record, bool first_member = false)
    {
        ReadObject(GetValue(nullptr, first_member), record);
    }

    // The root when use_key is false; else the root's first member when key
    // is null, else the member named key.
    const rapidjson::Value& GetValue(const char* key, bool use_key) const
    {
        const rapidjson::Document& root = Document();
        if (!use_key)
            return root;
        if (root.IsObject()) {
            if (key == nullptr && root.MemberBegin() != root.MemberEnd())
                return root.MemberBegin()->value;
            if (key != nullptr) {
                const auto found = root.FindMember(key);
                if (found != root.MemberEnd())
                    return found->value;
            }
        }
        throw std::invalid_argument("the key is not exist");
    }

    template <typename V>
    void ReadField(const rapidjson::Value& object, const char* key, V& member)
    {
        const auto found = object.FindMember(key);
        if (found != object.MemberEnd())
            ReadValue(found->value, member);
    }

    template <typename T>
    void ReadObject(const rapidjson::Value& value, T& record)
    {
        constexpr std::size_t count = std::tuple_size<decltype(record.Meta())>::value;
        auto meta = record.Meta();
        for (std::size_t index = 0; index < count; ++index) {
            if (value.IsArray())
                throw std::invalid_argument("should not be array");
            if (!value.IsObject())
                return;
            VisitField(meta, index, [&](auto& pair) { ReadField(value, pair.first, pair.second); });
        }
        if (count == 0 && value.IsArray())
            throw std::invalid_argument("should not be array");
    }

    template <typename V>
    void ReadValue(const rapidjson::Value& value, V& member)
    {
        using namespace struct_json;
        if constexpr (kIsBool<V>) {
            if (value.IsBool())
                member = value.GetBool();
        } else if constexpr (kIsSigned<V>) {
            if constexpr (sizeof(V) <= sizeof(int)) {
                if (value.IsInt())
                    member = static_cast<V>(value.GetInt());
            } else if (value.IsInt64()) {
                member = value.GetInt64();
            }
        } else if constexpr (kIsUnsigned<V>) {
            if constexpr (sizeof(V) <= sizeof(unsigned)) {
                if (value.IsUint())
                    member = static_cast<V>(value.GetUint());
            } else if (value.IsUint64()) {
                member = value.GetUint64();
            }
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (value.IsString())
                member = value.GetString();  // up to the first zero byte
        } else if constexpr (IsOptional<V>::value) {
            if (value.IsNull()) {
                member.reset();
            } else if (Holds<typename V::value_type>(value)) {
                typename V::value_type item = member.value_or(typename V::value_type{});
                ReadValue(value, item);
                member = std::move(item);
            }
        } else if constexpr (IsList<V>::value) {
            ReadList(value, member);
        } else {
            static_assert(IsRecord<V>::value, "field type has no JSON form");
            ReadObject(value, member);
        }
    }

private:
    // Whether value is of the kind a member of type V reads (arrays count for
    // records, so that ReadObject reports them).
    template <typename V>
    static bool Holds(const rapidjson::Value& value)
    {
        using namespace struct_json;
        if constexpr (kIsBool<V>)
            return value.IsBool();
        else if constexpr (kIsSigned<V>)
            return sizeof(V) <= sizeof(int) ? value.IsInt() : value.IsInt64();
        else if constexpr (kIsUnsigned<V>)
            return sizeof(V) <= sizeof(unsigned) ? value.IsUint() : value.IsUint64();
        else if constexpr (std::is_same_v<V, std::string>)
            return value.IsString();
        else if constexpr (IsList<V>::value)
            return value.IsArray();
        else
            return value.IsObject() || value.IsArray();
    }

    // Appends one element per array entry; the container is not cleared.
    template <typename List>
    void ReadList(const rapidjson::Value& value, List& list)
    {
        if (!value.IsArray())
            return;
        for (const auto& element : value.GetArray()) {
            typename List::value_type item{};
            ReadValue(element, item);
            list.push_back(std::move(item));
        }
    }
};

}  // namespace velqo
