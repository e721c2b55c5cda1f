#pragma once

#include <string>

namespace velqo {

// One file entry of an update manifest or of a walked folder.
struct FileProperties {
    std::wstring file_name;
    std::wstring digests;  // 32 lower-case hex digits of the MD5, or empty
    std::wstring url;
};

}  // namespace velqo
