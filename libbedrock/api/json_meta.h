#pragma once

// The key tuple of a record: pairs (JSON key, reference to the field) in wire
// order. Element 0 is the first key a writer emits; the order of the tuple,
// not the order of declaration, is what travels. A generic writer visits the
// pairs with std::apply; field types are bool, 32/64-bit integers,
// std::string, nested records with their own Meta, std::vector and std::deque.

#include <tuple>
#include <utility>

namespace velqo {

template <typename Field>
std::pair<const char*, Field&> MetaPair(const char* key, Field& field)
{
    return std::pair<const char*, Field&>(key, field);
}

// Number of pairs in a record's Meta.
template <typename Record>
constexpr std::size_t MetaSize()
{
    return std::tuple_size<decltype(std::declval<Record&>().Meta())>::value;
}

}  // namespace velqo

// Inside a record: both Meta overloads from one list of pairs written against
// "self", so the const and non-const tuples can never disagree.
#define VELQO_META(...)                      \
    template <typename Self>                 \
    static auto MetaOf(Self& self)           \
    {                                        \
        return std::make_tuple(__VA_ARGS__); \
    }                                        \
    auto Meta()                              \
    {                                        \
        return MetaOf(*this);                \
    }                                        \
    auto Meta() const                        \
    {                                        \
        return MetaOf(*this);                \
    }

// A pair whose key is the field's own name.
#define VELQO_KEY(field) ::velqo::MetaPair(#field, self.field)
// A pair whose key differs from the field's name.
#define VELQO_KEY_AS(key, field) ::velqo::MetaPair(key, self.field)

// The Meta of a reply: the envelope, then the payload.
#define VELQO_REPLY_META() \
    VELQO_META(VELQO_KEY(hasError), VELQO_KEY(code), VELQO_KEY(message), VELQO_KEY(data))

// get_<field> (a copy) and set_<field> (from a const reference).
#define VELQO_ACCESSORS(type, field)    \
    type get_##field() const            \
    {                                   \
        return field;                   \
    }                                   \
    void set_##field(const type& value) \
    {                                   \
        field = value;                  \
    }
