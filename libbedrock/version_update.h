#pragma once

#include "platform/urlmon/bind_status_callback.h"

#include <list>
#include <string>

namespace velqo {

// A record nothing fills or reads yet; kept for the update list.
struct UpdateObject {
    std::wstring name;
    std::wstring version;
    std::wstring url;
    std::wstring digest;
};

// The update description and data addresses, the blocking download and the
// version comparison.
class VersionUpdate {
public:
    virtual ~VersionUpdate() = default;

    // True when published is newer than local. Dotted components compare as
    // numbers (1.0.0.10 after 1.0.0.9); a component that is not a number
    // compares as text; missing components count as 0. An empty published
    // version is never newer; anything is newer than an empty local one.
    virtual bool VersionCompare(const std::wstring& published, const std::wstring& local);
    // Downloads address to path (see DownloadUrlToFile); false when either
    // is empty or the download failed.
    virtual bool DownloadFile(const std::wstring& address, const std::wstring& path,
                              IBindStatusCallback* callback);
    virtual bool GetVersionFromConfigFile(const std::wstring& file, std::wstring& version) const;
    // The product version marked in a program file; false (and empty) when
    // there is none.
    virtual bool GetVersionFromModuleFile(const std::wstring& file, std::wstring& version) const;
    virtual bool GetVersionDetailFromConfigFile(const std::wstring& file, std::wstring& detail) const;
    virtual bool GetVersionIsForceFromConfigFile(const std::wstring& file, std::wstring& force) const = 0;

    void SetUpdateConfigFileUrl(const std::wstring& url) { config_url_ = url; }
    void GetUpdateConfigFileUrl(std::wstring& url) const { url = config_url_; }
    void SetUpdateDataFileUrl(const std::wstring& url) { data_url_ = url; }
    void GetUpdateDataFileUrl(std::wstring& url) const { url = data_url_; }
    bool DownloadUpdateConfigFile(const std::wstring& path, IBindStatusCallback* callback);
    bool DownloadUpdateDataFile(const std::wstring& path, IBindStatusCallback* callback);
    bool IsNewVersion(const std::wstring& published, const std::wstring& local);

private:
    std::wstring config_url_;
    std::wstring data_url_;
};

// Reads "version", "description" and "isforce" of the section "Update" of a
// description file; a missing file or key reads as empty, and values are
// cut to 259 characters.
class SmartVersionUpdate : public VersionUpdate {
public:
    bool GetVersionFromConfigFile(const std::wstring& file, std::wstring& version) const override;
    bool GetVersionDetailFromConfigFile(const std::wstring& file, std::wstring& detail) const override;
    bool GetVersionIsForceFromConfigFile(const std::wstring& file, std::wstring& force) const override;
    virtual bool GetUpdateListFromConfigFile(const std::string& file, std::list<UpdateObject>& list);
};

// Starts with both addresses on the default description address; the
// updater replaces them before use.
class SmartUpdateManager : public SmartVersionUpdate {
public:
    SmartUpdateManager();
};

}  // namespace velqo
