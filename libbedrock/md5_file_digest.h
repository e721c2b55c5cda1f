#pragma once

#include "libbedrock/md5.h"

#include <string>

namespace velqo {

// The MD5 of a file's contents.
class Md5FileDigest {
public:
    // 32 lower-case hex digits; empty when the file cannot be read.
    std::string FileDigest(const std::string& path);

private:
    MD5 md5_;
};

}  // namespace velqo
