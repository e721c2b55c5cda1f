/*
 * Reads the dpkg status text, turns installed stanzas into items and sorts them into programs and
 * patches. ExecuteQuery runs the virtual Get, which fills both lists; before that they are empty.
 * The column getters copy from the lists into the caller's vector, appending without clearing it.
 */
#include "hostprobe/soft_info_win_impl.h"

#include "hostprobe/dpkg_status_reader.h"
#include "platform/wmi/row_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace velqo {
namespace os {

namespace {

// Returns false with the text untouched if the file can't be opened. An empty file is a success
// with empty text, because inserting no characters sets the fail bit on the buffer and not on the
// input stream.
bool ReadWholeFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return !in.bad();
}

// Packages that are only remembered (removed, configuration left) are not installed.
bool IsInstalled(const DpkgStanza& stanza)
{
    // A stanza without this field counts as installed.
    if (!stanza.Has("Status"))
        return true;
    std::string status = stanza.Get("Status");
    // The state is the last word: "install ok installed" gives "installed", while "deinstall ok
    // config-files" gives "config-files" and is rejected.
    size_t last_space = status.find_last_of(" \t");
    std::string state = last_space == std::string::npos ? status : status.substr(last_space + 1);
    return state == "installed";
}

SoftInfoItem ItemFromStanza(const DpkgStanza& stanza)
{
    SoftInfoItem item;
    std::string package = stanza.Get("Package");
    item.DisplayName = DecodeUtf8Lossless(package);
    item.DisplayVersion = DecodeUtf8Lossless(stanza.Get("Version"));
    item.Publisher = DecodeUtf8Lossless(stanza.Get("Maintainer"));
    item.HelpLink = DecodeUtf8Lossless(stanza.Get("Homepage"));
    // Package "vim" gives "dpkg -r vim"; without a name the command stays empty. Install location,
    // main program path and install date are not filled here.
    if (!package.empty())
        item.UninstallString = DecodeUtf8Lossless("dpkg -r " + package);
    return item;
}

// The member pointer picks the column. Empty values are skipped, so the results of different
// columns can differ in length and don't match up by index.
void AppendNonEmpty(const std::vector<SoftInfoItem>& items, std::wstring SoftInfoItem::*field,
                    std::vector<std::wstring>& out)
{
    for (const SoftInfoItem& item : items) {
        if (!(item.*field).empty())
            out.push_back(item.*field);
    }
}

}  // namespace

SoftInfoWinImpl::SoftInfoWinImpl() : SoftInfoWinImpl(wmi::RootedPath("var/lib/dpkg/status")) {}

// Both lists exist from here on, so the getters can dereference them without a check.
SoftInfoWinImpl::SoftInfoWinImpl(std::string status_path)
    : soft_info_(std::make_unique<std::vector<SoftInfoItem>>()),
      patches_(std::make_unique<std::vector<SoftInfoItem>>()),
      status_path_(std::move(status_path))
{
}

SoftInfoWinImpl::~SoftInfoWinImpl() = default;

void SoftInfoWinImpl::ExecuteQuery()
{
    Get();
}

void SoftInfoWinImpl::Get()
{
    std::string text;
    if (!ReadWholeFile(status_path_, &text)) {
        // Runs on the inventory worker: report to the error output, never a dialog.
        std::cerr << "打开注册表失败! " << status_path_ << ": " << std::strerror(errno) << std::endl;
        return;
    }
    for (const DpkgStanza& stanza : ParseDpkgStatus(text)) {
        if (!IsInstalled(stanza))
            continue;
        SoftInfoItem item = ItemFromStanza(stanza);
        // Entries without a name go into neither list.
        if (item.DisplayName.empty())
            continue;
        if (IsSystemPatchKey(item.DisplayName))
            patches_->push_back(item);
        else
            soft_info_->push_back(item);
    }
}

bool SoftInfoWinImpl::IsSystemPatchKey(const std::wstring& key)
{
    // The length test comes first to keep both index reads in range: "K" is no patch key, "KB5001"
    // is one, "kb5001" is not.
    return key.size() >= 2 && key[0] == L'K' && key[1] == L'B';
}

std::vector<SoftInfoItem>& SoftInfoWinImpl::GetSoftInfo()
{
    // Hands out the list itself, so changes made by the caller show up in the later column
    // getters.
    return *soft_info_;
}

const std::vector<SoftInfoItem>& SoftInfoWinImpl::GetSystemPatchesInfo() const
{
    return *patches_;
}

void SoftInfoWinImpl::GetSoftName(std::vector<std::wstring>& out)
{
    for (const SoftInfoItem& item : *soft_info_)
        out.push_back(item.DisplayName);
}

void SoftInfoWinImpl::GetSoftVersion(std::vector<std::wstring>& out)
{
    AppendNonEmpty(*soft_info_, &SoftInfoItem::DisplayVersion, out);
}

void SoftInfoWinImpl::GetInstallLocation(std::vector<std::wstring>& out)
{
    AppendNonEmpty(*soft_info_, &SoftInfoItem::InstallLocation, out);
}

void SoftInfoWinImpl::GetMainProPath(std::vector<std::wstring>& out)
{
    AppendNonEmpty(*soft_info_, &SoftInfoItem::MainProPath, out);
}

void SoftInfoWinImpl::GetUninstallPath(std::vector<std::wstring>& out)
{
    AppendNonEmpty(*soft_info_, &SoftInfoItem::UninstallString, out);
}

void SoftInfoWinImpl::GetPublisher(std::vector<std::wstring>& out)
{
    for (const SoftInfoItem& item : *soft_info_) {
        // The search covers what the caller already had in the vector. An empty publisher isn't
        // skipped, but it is added at most once.
        if (std::find(out.begin(), out.end(), item.Publisher) == out.end())
            out.push_back(item.Publisher);
    }
}

void SoftInfoWinImpl::GetSystemPatchesName(std::vector<std::wstring>& out)
{
    for (const SoftInfoItem& item : *patches_)
        out.push_back(item.DisplayName);
}

}  // namespace os
}  // namespace velqo
