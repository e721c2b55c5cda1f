#pragma once

#include "hostprobe/soft_info_item.h"

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace os {

// The installed-programs list. On this system the uninstall list is the
// dpkg status database: each installed package is one entry (Package →
// DisplayName, Version → DisplayVersion, Maintainer → Publisher, Homepage →
// HelpLink, its removal command → UninstallString). Entries whose key starts
// with "KB" are system patches and kept apart.
class SoftInfoWinImpl {
public:
    // Reads the status file below the inventory root (var/lib/dpkg/status).
    SoftInfoWinImpl();
    explicit SoftInfoWinImpl(std::string status_path);
    virtual ~SoftInfoWinImpl();
    SoftInfoWinImpl(const SoftInfoWinImpl&) = delete;
    SoftInfoWinImpl& operator=(const SoftInfoWinImpl&) = delete;

    // Scans and appends to both lists (a second scan appends again).
    void ExecuteQuery();

    std::vector<SoftInfoItem>& GetSoftInfo();
    const std::vector<SoftInfoItem>& GetSystemPatchesInfo() const;

    void GetSoftName(std::vector<std::wstring>& out);
    void GetSoftVersion(std::vector<std::wstring>& out);
    void GetInstallLocation(std::vector<std::wstring>& out);
    void GetMainProPath(std::vector<std::wstring>& out);
    void GetUninstallPath(std::vector<std::wstring>& out);
    // Appends each publisher not yet in `out` (exact comparison).
    void GetPublisher(std::vector<std::wstring>& out);
    void GetSystemPatchesName(std::vector<std::wstring>& out);

    // Whether an entry key names a system patch: a capital K, then a capital B.
    static bool IsSystemPatchKey(const std::wstring& key);

    const std::string& StatusPath() const { return status_path_; }

private:
    virtual void Get();

    std::unique_ptr<std::vector<SoftInfoItem>> soft_info_;
    std::unique_ptr<std::vector<SoftInfoItem>> patches_;
    std::string status_path_;
};

}  // namespace os
}  // namespace velqo
