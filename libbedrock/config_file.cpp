#include "libbedrock/config_file.h"

#include "libbedrock/durable_write.h"

#include <cstdio>
#include <cstdlib>

namespace velqo {

namespace {

// libconfig writes through stdio and does not report a short write, so the
// text is made in memory and written by code that checks every step.
bool Serialize(const libconfig::Config& config, std::string& text)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream)
        return false;
    config.write(stream);
    const bool complete = !std::ferror(stream);
    const bool closed = std::fclose(stream) == 0;
    if (complete && closed && buffer)
        text.assign(buffer, size);
    std::free(buffer);
    return complete && closed;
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
    std::string text;
    return Serialize(config, text) && WriteFileDurably(path, text);
}

}  // namespace velqo
