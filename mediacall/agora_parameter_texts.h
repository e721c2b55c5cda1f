#pragma once

#include <string>

// The private parameter texts the call engine hands to the SDK, byte for
// byte; booleans are written "true" and "false".
namespace velqo::agora_texts {

// Object of "che.audio.volume_indication": {"interval":I,"smooth":S}
std::string VolumeIndication(int interval, int smooth);
// {"rtc.audio.mute_me":M,"che.audio.mute_me":M}
std::string MuteLocalAudio(bool mute);
// {"rtc.video.mute_me":M,"che.video.local.send":S}, S the opposite of M
std::string MuteLocalVideo(bool mute);
// {"rtc.video.capture":E,"che.video.local.capture":E,"che.video.local.render":E,"che.video.local.send":E}
std::string EnableLocalVideo(bool enable);
// Object of "rtc.audio.mute_peer" and "rtc.video.mute_peer": {"uid":U,"mute":M}
std::string MutePeer(unsigned uid, bool mute);
// Object of "che.audio.start_recording": {"filePath":"P","quality":Q}; the
// path is escaped as a JSON string, so a quote or backslash in it cannot
// break the text.
std::string StartRecording(const std::string& path, int quality);
// {"rtc.video.prefer_frame_rate":P,"che.video.prefer_frame_rate":P}
std::string PreferFrameRate(bool prefer);

}  // namespace velqo::agora_texts
