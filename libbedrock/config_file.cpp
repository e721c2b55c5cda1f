#include "libbedrock/config_file.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

namespace {

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A unique file beside path, with the mode of the file it will replace.
std::string CreateTemporaryFor(const std::string& path)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string();
    struct stat old_file;
    const mode_t mode = ::stat(path.c_str(), &old_file) == 0 ? (old_file.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    ::close(fd);
    return temporary;
}

}  // namespace

bool ReadConfigFile(libconfig::Config& config, const std::string& path)
{
    config.setOptions(kConfigOptions);
    try {
        config.readFile(path.c_str());
        return true;
    } catch (const libconfig::FileIOException&) {
        return false;
    } catch (const libconfig::ParseException&) {
        return false;
    }
}

bool WriteConfigFile(libconfig::Config& config, const std::string& path)
{
    config.setOptions(kConfigOptions);
    const std::string temporary = CreateTemporaryFor(path);
    if (temporary.empty())
        return false;
    try {
        config.writeFile(temporary.c_str());
    } catch (const libconfig::FileIOException&) {
        std::remove(temporary.c_str());
        return false;
    }
    if (!SyncFile(temporary) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace velqo
