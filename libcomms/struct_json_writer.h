#pragma once

// Records to compact JSON in Meta order: bool, signed and unsigned integers,
// texts (bytes up to the first zero byte, RapidJSON's default escaping, not
// re-encoded), nested records, std::vector / std::deque lists, and
// std::optional values (null when empty).

#include "libcomms/struct_json_codec.h"

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <tuple>

namespace velqo {

class StructJsonWriter : public StructJsonCodec {
public:
    // Writes record as one object (or, with a key, as the value of that
    // single key) after a reset, and returns the text.
    template <typename T>
    std::string Serialize(const T& record, const char* key = nullptr)
    {
        buffer_.Clear();
        writer_.Reset(buffer_);
        if (key == nullptr) {
            WriteObject(record);
        } else {
            writer_.StartObject();
            WriteField(key, record);
            writer_.EndObject();
        }
        return std::string(GetString(), buffer_.GetSize());
    }

    template <typename T>
    std::string Write(const T& record, const char* key = nullptr)
    {
        return Serialize(record, key);
    }

    // Room for a text of about bytes, so that a long one is not copied again
    // and again as the buffer grows.
    void Reserve(std::size_t bytes) { buffer_.Reserve(bytes); }

    // The text written last; valid until the next write.
    const char* GetString() const { return buffer_.GetString(); }

    template <typename T>
    void WriteObject(const T& record)
    {
        writer_.StartObject();
        std::apply([&](const auto&... pair) { (WriteField(pair.first, pair.second), ...); }, record.Meta());
        writer_.EndObject();
    }

    template <typename V>
    void WriteField(const char* key, const V& value)
    {
        WriteKey(key);
        WriteValue(value);
    }

    template <typename V>
    void WriteValue(const V& value)
    {
        using namespace struct_json;
        if constexpr (kIsBool<V>) {
            writer_.Bool(value);
        } else if constexpr (kIsSigned<V>) {
            if constexpr (sizeof(V) <= sizeof(int))
                writer_.Int(value);
            else
                writer_.Int64(value);
        } else if constexpr (kIsUnsigned<V>) {
            if constexpr (sizeof(V) <= sizeof(unsigned))
                writer_.Uint(value);
            else
                writer_.Uint64(value);
        } else if constexpr (std::is_same_v<V, std::string>) {
            const void* zero = std::memchr(value.data(), '\0', value.size());
            const std::size_t length =
                zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - value.data()) : value.size();
            writer_.String(value.data(), static_cast<rapidjson::SizeType>(length));
        } else if constexpr (IsOptional<V>::value) {
            if (value)
                WriteValue(*value);
            else
                writer_.Null();
        } else if constexpr (IsList<V>::value) {
            writer_.StartArray();
            for (const auto& item : value)
                WriteValue(item);
            writer_.EndArray();
        } else {
            static_assert(IsRecord<V>::value, "field type has no JSON form");
            WriteObject(value);
        }
    }

private:
    // Keys are staged in the inline buffer so short keys need no allocation.
    void WriteKey(const char* key)
    {
        key_buffer_.clear();
        // Byte by byte: the writer reads the key back at once, and narrow
        // stores forward to those reads where a vector copy would stall them.
        for (const char* at = key; *at != '\0'; ++at)
            key_buffer_.push_back(*at);
        const std::size_t length = key_buffer_.size();
        key_buffer_.push_back('\0');
        writer_.Key(key_buffer_.data(), static_cast<rapidjson::SizeType>(length));
        key_buffer_.clear();
    }

    fmt::basic_memory_buffer<char, 500> key_buffer_;
};

}  // namespace velqo
