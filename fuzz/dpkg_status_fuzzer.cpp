// Arbitrary bytes as the package database's status file (written by the
// package tools and every package's maintainer fields): the installed-program
// scan never crashes or hangs, keeps only named entries, and decodes texts
// without growing them (valid UTF-8 decoded, other bytes kept).
#include "hostprobe/dpkg_status_reader.h"
#include "hostprobe/soft_info_win_impl.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The scan reads a path: one in-memory file, refilled for every input.
int StatusFile()
{
    static const int fd = ::memfd_create("dpkg-status", 0);
    return fd;
}

void CheckDecoding(const std::string& bytes)
{
    if (velqo::os::DecodeUtf8Lossless(bytes).size() > bytes.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velqo::os;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckDecoding(text);
    for (const DpkgStanza& stanza : ParseDpkgStatus(text)) {
        if (!stanza.Has("Package") && !stanza.Get("Package").empty())
            std::abort();
        CheckDecoding(stanza.Get("Maintainer"));
    }

    const int fd = StatusFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    SoftInfoWinImpl scanner("/proc/self/fd/" + std::to_string(fd));
    scanner.ExecuteQuery();
    for (const SoftInfoItem& item : scanner.GetSoftInfo()) {
        if (item.DisplayName.empty() || SoftInfoWinImpl::IsSystemPatchKey(item.DisplayName))
            std::abort();
    }
    for (const SoftInfoItem& item : scanner.GetSystemPatchesInfo()) {
        if (!SoftInfoWinImpl::IsSystemPatchKey(item.DisplayName))
            std::abort();
    }
    std::vector<std::wstring> publishers;
    scanner.GetPublisher(publishers);
    if (publishers.size() > scanner.GetSoftInfo().size())
        std::abort();
    return 0;
}
