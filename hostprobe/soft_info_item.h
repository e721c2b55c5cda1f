#pragma once

#include <string>

namespace velqo {
namespace os {

// One installed program (or system patch) of the uninstall list.
class SoftInfoItem {
public:
    SoftInfoItem() = default;
    SoftInfoItem(const SoftInfoItem& other) = default;
    SoftInfoItem& operator=(const SoftInfoItem& other) = default;
    ~SoftInfoItem() = default;

    std::wstring DisplayName;
    std::wstring DisplayVersion;
    std::wstring InstallLocation;
    std::wstring Publisher;
    std::wstring MainProPath;
    std::wstring UninstallString;
    std::wstring HelpLink;
    std::wstring InstallDate;
};

}  // namespace os
}  // namespace velqo
