#pragma once

#include <string>

namespace velqo {

// Base of the call engine's device managers.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;
};

// Device texts of the SDK are UTF-8; the engine's are wide.
std::wstring WideOfUtf8(const std::string& text);
std::string Utf8OfWide(const std::wstring& text);

}  // namespace velqo
