#include "libbedrock/api/fast_json_document.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace velqo {
namespace {

bool StartsWithByteOrderMark(const char* text, size_t length)
{
    return length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
}

// Where simdjson accepts what Qt reads otherwise: Qt refuses a number that
// underflows to zero (a written 0.0 goes to Qt as well, it reads the same
// there), and a string value that starts with a byte order mark loses it in
// Qt when written without escapes. Everything else simdjson accepts, Qt reads
// the same; Qt's nesting limit (1024) is simdjson's default depth.
bool ReadsAsQtDoes(simdjson::dom::element value)
{
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
        case Type::ARRAY: {
            // A local: the result that get_array returns ends with its statement.
            const simdjson::dom::array array = value.get_array().value_unsafe();
            for (simdjson::dom::element item : array) {
                if (!ReadsAsQtDoes(item))
                    return false;
            }
            return true;
        }
        case Type::OBJECT: {
            const simdjson::dom::object object = value.get_object().value_unsafe();
            for (simdjson::dom::key_value_pair member : object) {
                if (!ReadsAsQtDoes(member.value))
                    return false;
            }
            return true;
        }
        case Type::DOUBLE: {
            const double number = value.get_double().value_unsafe();
            return std::isnormal(number);
        }
        case Type::STRING: {
            const std::string_view text = value.get_string().value_unsafe();
            return !StartsWithByteOrderMark(text.data(), text.size());
        }
        default:
            return true;
    }
}

}  // namespace

bool FastJsonDocument::Parse(const char* text, size_t length)
{
    // A leading byte order mark is Qt's to skip; simdjson refuses it.
    if (StartsWithByteOrderMark(text, length))
        return false;
    if (parser_.parse(text, length).get(root_) != simdjson::SUCCESS)
        return false;
    return ReadsAsQtDoes(root_);
}

}  // namespace velqo
