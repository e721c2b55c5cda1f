// The audio/video event relay and the parameter texts of the call engine.
#include "mediacall/agora_parameter_texts.h"
#include "mediacall/cag_engine_event_handler.h"
#include "tests/mediacall/call_recorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace velqo::test {
namespace {

using rtcsdk::AudioVolumeInfo;

// Runs a table of events through a relay of its own into a recorder. Nothing waits here: the relay
// has to call the callback before the event method returns, so a relay that queued its events
// would fail this test.
TEST(CallEventRelay, EachEventReachesItsNotificationWithTheArgumentsKept)
{
    CAGEngineEventHandler relay;
    CallRecorder recorder;
    relay.SetCallback(&recorder);
    // The duration is set to a non-zero value, yet the expected line for leaving is bare
    // "OnLeaveChannel": the statistics are not passed on.
    rtcsdk::RtcStats stats;
    stats.duration_s = 9;
    // Only the first speaker is reported, together with the total: {0, 130} and 200 give
    // "0|130|200", while 1002 and 1003 leave no line even though 1003 is louder.
    const AudioVolumeInfo speakers[] = {{0, 130}, {1002, 90}, {1003, 200}};
    // Events are stored as callables so that the same table can be played again once the callback
    // is gone. They capture the relay by reference and therefore use whatever callback it has at
    // the time of the call. The join and rejoin events are given 35 as a third argument, which the
    // notification has no place for and the expected line omits.
    struct Case {
        std::function<void()> event;
        std::string line;
    };
    // clang-format off
    const Case cases[] = {
        {[&] { relay.OnJoinChannelSuccess("room", 1001, 35); },           "OnJoinChannel room|1001"},
        {[&] { relay.OnRejoinChannelSuccess("room", 1001, 35); },         "OnRejoinChannel room|1001"},
        {[&] { relay.OnWarning(1201, "no microphone"); },                  "OnWarning 1201|no microphone"},
        {[&] { relay.OnError(135, "refused"); },                           "OnError 135|refused"},
        {[&] { relay.OnAudioQuality(1002, 2, 40, 3); },                    "OnAudioQuality 1002|2|40|3"},
        {[&] { relay.OnAudioVolumeIndication(speakers, 3, 200); },         "OnAudioVolumeIndication 0|130|200"},
        {[&] { relay.OnLeaveChannel(stats); },                             "OnLeaveChannel"},
        {[&] { relay.OnAudioDeviceStateChanged("mic-a", 1, 8); },          "OnAudioDeviceStateChanged mic-a|1|8"},
        {[&] { relay.OnVideoDeviceStateChanged("cam", 3, 1); },            "OnVideoDeviceStateChanged cam|3|1"},
        {[&] { relay.OnNetworkQuality(0, 2, 3); },                         "OnNetworkQuality 0|2|3"},
        {[&] { relay.OnLastmileQuality(1); },                              "onLastmileQuality 1"},
        {[&] { relay.OnFirstLocalVideoFrame(640, 360, 80); },              "OnFirstLocalVideoFrame 640|360|80"},
        {[&] { relay.OnFirstRemoteVideoDecoded(1002, 320, 240, 90); },     "OnFirstRemoteVideoDecoded 1002|320|240|90"},
        {[&] { relay.OnFirstRemoteVideoFrame(1002, 320, 240, 95); },       "OnFirstRemoteVideoFrame 1002|320|240|95"},
        {[&] { relay.OnUserJoined(1002, 12); },                            "OnUserJoined 1002|12"},
        {[&] { relay.OnUserOffline(1002, 1); },                            "OnUserOffline 1002|1"},
        {[&] { relay.OnUserMuteAudio(1002, true); },                       "OnUserMuteAudio 1002|1"},
        {[&] { relay.OnUserMuteVideo(1002, false); },                      "OnUserMuteVideo 1002|0"},
        {[&] { relay.OnUserEnableVideo(1002, true); },                     "OnUserEnableVideo 1002|1"},
        {[&] { relay.OnApiCallExecuted("rtc.log_file", -7); },             "OnApiCallExecuted rtc.log_file|-7"},
        {[&] { relay.OnConnectionLost(); },                                "OnConnectionLost"},
    };
    // clang-format on
    ASSERT_EQ(std::size(cases), 21u);
    // Comparing the whole list with a one-line vector also catches a second or unexpected
    // notification. That works only because the recorder is emptied before each event.
    for (const Case& c : cases) {
        recorder.Clear();
        c.event();
        EXPECT_EQ(recorder.Lines(), std::vector<std::string>{c.line});
    }

    // Events the client has no notification for go nowhere, and so does a
    // volume indication without speakers.
    recorder.Clear();
    relay.OnRtcStats(stats);
    relay.OnConnectionInterrupted();
    // The two ways of having no speakers are tried apart: a valid array with count 0, then a null
    // array with count 2. The second must not be read at all, whatever its count says.
    relay.OnAudioVolumeIndication(speakers, 0, 50);
    relay.OnAudioVolumeIndication(nullptr, 2, 50);
    EXPECT_TRUE(recorder.Lines().empty());

    // Before any engine set a callback, and after it was cleared, events are dropped.
    relay.SetCallback(nullptr);
    // The recorder is still alive and empty here, so a relay that had kept its old pointer would
    // show up as a recorded line.
    for (const Case& c : cases)
        c.event();
    EXPECT_TRUE(recorder.Lines().empty());
}

// Instance() is shared by the whole process, so this holds only while no other test leaves a
// callback set on it.
TEST(CallEventRelay, TheProcessWideRelayStartsWithoutACallback)
{
    EXPECT_EQ(CAGEngineEventHandler::Instance().Callback(), nullptr);
    CAGEngineEventHandler::Instance().OnUserJoined(1, 1);  // dropped, nothing to call
}

// Texts are compared as strings, not as parsed JSON, so key order, spacing and the lack of a
// trailing comma all matter. Muting local video sets two keys in opposite directions: mute_me true
// goes with send false. The uid 4294967295 has to be written unsigned, not as -1, and a quote or
// backslash in a recording path must come out escaped.
TEST(CallParameterTexts, ByteExactTexts)
{
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {agora_texts::VolumeIndication(2000, 3), R"({"interval":2000,"smooth":3})"},
        {agora_texts::VolumeIndication(200, 3),  R"({"interval":200,"smooth":3})"},
        {agora_texts::MuteLocalAudio(true),      R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})"},
        {agora_texts::MuteLocalAudio(false),     R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})"},
        {agora_texts::MuteLocalVideo(true),      R"({"rtc.video.mute_me":true,"che.video.local.send":false})"},
        {agora_texts::MuteLocalVideo(false),     R"({"rtc.video.mute_me":false,"che.video.local.send":true})"},
        {agora_texts::EnableLocalVideo(false),
         R"({"rtc.video.capture":false,"che.video.local.capture":false,"che.video.local.render":false,"che.video.local.send":false})"},
        {agora_texts::MutePeer(42, true),        R"({"uid":42,"mute":true})"},
        {agora_texts::MutePeer(4294967295u, false), R"({"uid":4294967295,"mute":false})"},
        {agora_texts::StartRecording("/r/12_00_01.aac", 2), R"({"filePath":"/r/12_00_01.aac","quality":2})"},
        {agora_texts::StartRecording("/r/a\"b\\c.aac", 2), R"({"filePath":"/r/a\"b\\c.aac","quality":2})"},
        {agora_texts::PreferFrameRate(true),
         R"({"rtc.video.prefer_frame_rate":true,"che.video.prefer_frame_rate":true})"},
    };
    // clang-format on
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
    // A long path is never cut (the text once lived in 512 bytes).
    const std::string path = "/" + std::string(700, 'x') + ".aac";
    // The path is 1 + 700 + 4 = 705 characters long, and both it and the closing quality field
    // must survive whole.
    EXPECT_EQ(agora_texts::StartRecording(path, 2), "{\"filePath\":\"" + path + "\",\"quality\":2}");
}

}  // namespace
}  // namespace velqo::test
