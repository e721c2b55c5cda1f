#pragma once

// The RapidJSON objects behind the field-list JSON writer and reader, and the
// type rules both sides share. A record is anything with a Meta() returning a
// tuple of (key, field reference) pairs in wire order.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velqo {

namespace struct_json {

template <typename T>
struct IsList : std::false_type {
};
template <typename T, typename A>
struct IsList<std::vector<T, A>> : std::true_type {
};
template <typename T, typename A>
struct IsList<std::deque<T, A>> : std::true_type {
};

// An optional member is written as null when empty and read back empty from
// null, so a reply can say "no value" where a key must still be present.
template <typename T>
struct IsOptional : std::false_type {
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename T, typename = void>
struct IsRecord : std::false_type {
};
template <typename T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().Meta())>> : std::true_type {
};

template <typename T>
inline constexpr bool kIsBool = std::is_same_v<T, bool>;
template <typename T>
inline constexpr bool kIsSigned = std::is_integral_v<T>&& std::is_signed_v<T> && !kIsBool<T>;
template <typename T>
inline constexpr bool kIsUnsigned = std::is_integral_v<T>&& std::is_unsigned_v<T> && !kIsBool<T>;

template <typename Tuple, typename Visitor, std::size_t... I>
bool VisitAt(Tuple& meta, std::size_t index, Visitor& visitor, std::index_sequence<I...>)
{
    return ((index == I ? (visitor(std::get<I>(meta)), true) : false) || ...);
}

}  // namespace struct_json

class StructJsonCodec {
public:
    StructJsonCodec();
    StructJsonCodec(const StructJsonCodec&) = delete;
    StructJsonCodec& operator=(const StructJsonCodec&) = delete;

    // Parses text into the document after skipping the bytes of a UTF-8
    // byte-order mark; a zero byte ends the text. Throws
    // std::invalid_argument("json string parse failed"), and so does
    // Document() before a successful parse.
    void Parse(const char* text, std::size_t length);

    // Calls visitor with the pair at index of a Meta tuple; an index past the
    // last pair throws std::invalid_argument("arg index out of range").
    template <typename Tuple, typename Visitor>
    static void VisitField(Tuple& meta, std::size_t index, Visitor&& visitor)
    {
        constexpr std::size_t count = std::tuple_size<std::decay_t<Tuple>>::value;
        if (!struct_json::VisitAt(meta, index, visitor, std::make_index_sequence<count>()))
            throw std::invalid_argument("arg index out of range");
    }

protected:
    const rapidjson::Document& Document() const;

    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
    // Made by the first parse: a writer never pays for it.
    std::optional<rapidjson::Document> document_;
};

}  // namespace velqo
