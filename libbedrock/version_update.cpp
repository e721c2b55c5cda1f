/*
 * Fetches update files, reads version data out of them and decides whether a published version is
 * newer than the local one. Both download helpers pass a stored address to DownloadFile, and
 * IsNewVersion passes its arguments to VersionCompare; these two targets are virtual, so an
 * override changes the helpers as well. SmartVersionUpdate supplies the reading of the description
 * file, with one profile key for each getter.
 */
#include "libbedrock/version_update.h"

#include "libbedrock/profile_reader.h"
#include "libbedrock/url_download.h"
#include "libbedrock/version_info.h"

#include <QStringList>

namespace velqo {

namespace {

// Negative, zero or positive as a sorts before, with or after b.
int CompareComponent(const QString& a, const QString& b)
{
    bool a_number = false;
    bool b_number = false;
    const qulonglong x = a.toULongLong(&a_number);
    const qulonglong y = b.toULongLong(&b_number);
    // Both sides must be numbers for a numeric comparison, which puts "10" after "9"; as text it
    // would come before. If only one side is a number, both are compared as text.
    if (a_number && b_number)
        return x < y ? -1 : (x > y ? 1 : 0);
    return a.compare(b);
}

bool ReadUpdateKey(const std::wstring& file, const char* key, std::wstring& value)
{
    // The old content of value is replaced even when the key is missing, so a caller has to test
    // value for emptiness; the return value does not tell.
    value =
        ReadProfileString(QString::fromStdWString(file), QStringLiteral("Update"), QString::fromLatin1(key))
            .toStdWString();
    return true;
}

}  // namespace

bool VersionUpdate::VersionCompare(const std::wstring& published, const std::wstring& local)
{
    // This test comes first, so two empty versions give false.
    if (published.empty())
        return false;
    if (local.empty())
        return true;
    const QStringList a = QString::fromStdWString(published).split(QLatin1Char('.'));
    const QStringList b = QString::fromStdWString(local).split(QLatin1Char('.'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const int order = CompareComponent(a.value(i, QStringLiteral("0")), b.value(i, QStringLiteral("0")));
        if (order != 0)
            return order > 0;
    }
    return false;
}

bool VersionUpdate::IsNewVersion(const std::wstring& published, const std::wstring& local)
{
    return VersionCompare(published, local);
}

bool VersionUpdate::DownloadFile(const std::wstring& address, const std::wstring& path,
                                 IBindStatusCallback* callback)
{
    if (address.empty() || path.empty())
        return false;
    return DownloadUrlToFile(QString::fromStdWString(address), QString::fromStdWString(path), callback);
}

bool VersionUpdate::DownloadUpdateConfigFile(const std::wstring& path, IBindStatusCallback* callback)
{
    // Until an address has been set, config_url_ is empty and DownloadFile returns false without
    // starting a download.
    return DownloadFile(config_url_, path, callback);
}

bool VersionUpdate::DownloadUpdateDataFile(const std::wstring& path, IBindStatusCallback* callback)
{
    return DownloadFile(data_url_, path, callback);
}

bool VersionUpdate::GetVersionFromModuleFile(const std::wstring& file, std::wstring& version) const
{
    // An earlier value in version is overwritten in any case, with an empty string when no marker
    // is found.
    version = GetProductVersionInfo(file);
    return !version.empty();
}

bool VersionUpdate::GetVersionFromConfigFile(const std::wstring&, std::wstring&) const
{
    return true;
}

bool VersionUpdate::GetVersionDetailFromConfigFile(const std::wstring&, std::wstring&) const
{
    return true;
}

bool SmartVersionUpdate::GetVersionFromConfigFile(const std::wstring& file, std::wstring& version) const
{
    return ReadUpdateKey(file, "version", version);
}

bool SmartVersionUpdate::GetVersionDetailFromConfigFile(const std::wstring& file, std::wstring& detail) const
{
    return ReadUpdateKey(file, "description", detail);
}

bool SmartVersionUpdate::GetVersionIsForceFromConfigFile(const std::wstring& file, std::wstring& force) const
{
    return ReadUpdateKey(file, "isforce", force);
}

bool SmartVersionUpdate::GetUpdateListFromConfigFile(const std::string&, std::list<UpdateObject>&)
{
    return true;
}

SmartUpdateManager::SmartUpdateManager()
{
    // The address fields are private to VersionUpdate, so they can be filled only through its
    // setters.
    SetUpdateConfigFileUrl(L"http://update.mirolan.lan/update.ini");
    SetUpdateDataFileUrl(L"http://update.mirolan.lan/update.ini");
}

}  // namespace velqo
