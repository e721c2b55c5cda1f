#pragma once

#include "libbedrock/api/json_meta.h"

#include <cstdint>
#include <string>

namespace velqo {

// The envelope every backend reply carries. The parser leaves a field alone
// when the reply lacks its key, so the defaults are what callers then read.
class HttpResponseBase {
public:
    bool hasError = false;
    std::string message;  // UTF-8
    int32_t code = 0;

    VELQO_ACCESSORS(bool, hasError)
    VELQO_ACCESSORS(std::string, message)
    VELQO_ACCESSORS(int32_t, code)
};

}  // namespace velqo
