#pragma once

// A reply parsed with simdjson, for the replies whose size makes Qt's parse
// the cost that counts (the course list). It takes a text only where it
// reads exactly as Qt's parser reads it; any other text (refused, or read
// differently by Qt) is left to the caller's QJsonDocument path, so both
// readings agree, failures included.

#include <simdjson.h>

#include <cstddef>

namespace velqo {

class FastJsonDocument {
public:
    // text: UTF-8 up to length. False when Qt's parser is to read it.
    bool Parse(const char* text, size_t length);
    // The root value of the last successful parse, valid while this lives.
    simdjson::dom::element Root() const { return root_; }

private:
    simdjson::dom::parser parser_;
    simdjson::dom::element root_;
};

}  // namespace velqo
