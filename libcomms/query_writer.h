#pragma once

#include <string>

namespace velqo {

// The query text of a GET call: "name=value" pairs joined by "&", to be
// appended to an endpoint that ends with "?". Values are percent-encoded
// except the unreserved characters (letters, digits, "-", ".", "_", "~"), so
// tokens and uuids travel unchanged and a "&" or "=" in a value cannot split
// it.
class QueryWriter {
public:
    QueryWriter& Add(const std::string& name, const std::string& value);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace velqo
