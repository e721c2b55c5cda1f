/*
 * Builds the JSON texts for the SDK's parameter interface from fixed patterns. Each builder fills
 * its pattern through Format, with booleans spelled out by Bool. The recording path is the only
 * free text, so it alone passes through JsonStringBody.
 */
#include "mediacall/agora_parameter_texts.h"

#include <cstdio>

namespace velqo::agora_texts {

namespace {

const char* Bool(bool value)
{
    return value ? "true" : "false";
}

// printf into a string that grows to fit: nothing is ever cut.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // The first pass only measures: for interval 200 and smooth 3 it returns 27, without the
    // terminating null. A negative result, an error, gives an empty string.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

std::string JsonStringBody(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned copy prevents that.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte < 0x20) {
            escaped += Format("\\u%04x", static_cast<unsigned>(byte));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string VolumeIndication(int interval, int smooth)
{
    return Format("{\"interval\":%d,\"smooth\":%d}", interval, smooth);
}

std::string MuteLocalAudio(bool mute)
{
    return Format("{\"rtc.audio.mute_me\":%s,\"che.audio.mute_me\":%s}", Bool(mute), Bool(mute));
}

std::string MuteLocalVideo(bool mute)
{
    return Format("{\"rtc.video.mute_me\":%s,\"che.video.local.send\":%s}", Bool(mute), Bool(!mute));
}

std::string EnableLocalVideo(bool enable)
{
    return Format(
        "{\"rtc.video.capture\":%s,\"che.video.local.capture\":%s,\"che.video.local.render\":%s,"
        "\"che.video.local.send\":%s}",
        Bool(enable), Bool(enable), Bool(enable), Bool(enable));
}

std::string MutePeer(unsigned uid, bool mute)
{
    return Format("{\"uid\":%u,\"mute\":%s}", uid, Bool(mute));
}

std::string StartRecording(const std::string& path, int quality)
{
    // A null byte in the path is escaped as well, so %s does not end early there.
    return Format("{\"filePath\":\"%s\",\"quality\":%d}", JsonStringBody(path).c_str(), quality);
}

std::string PreferFrameRate(bool prefer)
{
    return Format("{\"rtc.video.prefer_frame_rate\":%s,\"che.video.prefer_frame_rate\":%s}", Bool(prefer),
                  Bool(prefer));
}

}  // namespace velqo::agora_texts
