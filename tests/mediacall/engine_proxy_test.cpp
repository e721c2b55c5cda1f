// The logging proxies: one INFO line per operation with its exact text, in
// front of or behind the engine's own work, and the call forwarded as is.
#include "mediacall/av_call_engine_factory.h"
#include "mediacall/avcall_engine_proxy.h"
#include "mediacall/chat_engine_proxy.h"
#include "mediacall/null_av_call_engine.h"
#include "tests/mediacall/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace velqo::test {
namespace {

// Answers every operation with true (volumes 42) and writes "engine" to the
// log, so a test sees whether the proxy logged before or after.
class LoggingEngine : public NullAvCallEngine {
public:
    // One entry for each call in order of arrival; the test looks entries up by position.
    std::vector<std::string> calls;

    // Common body of the overrides: logs, records the name and answers true. The place of the
    // "engine" line relative to the proxy's own line is what shows the order of logging and
    // forwarding.
    bool Mark(const std::string& name)
    {
        // Logged from this source file, so the captured file name tells this line apart from the
        // proxy's lines.
        LOG(INFO) << "engine";
        calls.push_back(name);
        return true;
    }
    bool ReleaseManager() override { return Mark("ReleaseManager"); }
    bool SetLogPath(const std::wstring&) override { return Mark("SetLogPath"); }
    bool SetAudioProfile(int) override { return Mark("SetAudioProfile"); }
    // The key goes into the record because the proxy's log line leaves it out; the record is how
    // the test sees that it arrived unchanged.
    bool JoinCall(const std::string& key, const std::string&, unsigned, bool) override
    {
        return Mark("JoinCall " + key);
    }
    bool LeaveCall() override { return Mark("LeaveCall"); }
    bool SetClientRole(bool) override { return Mark("SetClientRole"); }
    bool ShowLocalVideo(bool, WindowHandle) override { return Mark("ShowLocalVideo"); }
    bool ShowRemoteVideo(unsigned, WindowHandle) override { return Mark("ShowRemoteVideo"); }
    bool StopPreView() override { return Mark("StopPreView"); }
    bool MuteLocalVideo(bool) override { return Mark("MuteLocalVideo"); }
    bool MuteLocalAudio(bool) override { return Mark("MuteLocalAudio"); }
    bool MuteRemoteVideo(unsigned, bool) override { return Mark("MuteRemoteVideo"); }
    bool MuteRemoteAudio(unsigned, bool) override { return Mark("MuteRemoteAudio"); }
    bool StartAudioRecording(const std::string&) override { return Mark("StartAudioRecording"); }
    bool StopAudioRecording() override { return Mark("StopAudioRecording"); }
    bool IsAudioRecording() override { return Mark("IsAudioRecording"); }
    bool EnableAudio(bool) override { return Mark("EnableAudio"); }
    bool GetCameraDeviceInfo(DeviceNames&) override { return Mark("GetCameraDeviceInfo"); }
    bool GetAudioDeviceInfo(DeviceNames&) override { return Mark("GetAudioDeviceInfo"); }
    bool GetPlayoutDeviceInfo(DeviceNames&) override { return Mark("GetPlayoutDeviceInfo"); }
    bool GetCameraDevice(std::wstring&) override { return Mark("GetCameraDevice"); }
    bool GetAudioDevice(std::wstring&) override { return Mark("GetAudioDevice"); }
    bool GetPlayoutDevice(std::wstring&) override { return Mark("GetPlayoutDevice"); }
    bool SetCameraDevice(const std::wstring&) override { return Mark("SetCameraDevice"); }
    bool SetAudioDevice(const std::wstring&) override { return Mark("SetAudioDevice"); }
    bool SetPlayoutDevice(const std::wstring&) override { return Mark("SetPlayoutDevice"); }
    // The test's variable starts at 0, so "volume: 42" in the proxy's line can appear only if the
    // proxy read the value after this call had filled it in.
    bool GetAudioVolume(int* volume) override
    {
        *volume = 42;
        return Mark("GetAudioVolume");
    }
    bool GetPlayoutVolume(int* volume) override
    {
        *volume = 42;
        return Mark("GetPlayoutVolume");
    }
    bool SetAudioVolume(int) override { return Mark("SetAudioVolume"); }
    bool SetPlayoutVolume(int) override { return Mark("SetPlayoutVolume"); }
    bool SetPlayoutDeviceMute(bool) override { return Mark("SetPlayoutDeviceMute"); }
    bool GetPlayoutDeviceMute() override { return Mark("GetPlayoutDeviceMute"); }
    bool SetAudioDeviceMute(bool) override { return Mark("SetAudioDeviceMute"); }
    bool GetAudioDeviceMute() override { return Mark("GetAudioDeviceMute"); }
    bool NetworkTest(bool) override { return Mark("NetworkTest"); }
    bool CameraTest(WindowHandle) override { return Mark("CameraTest"); }
    bool AudioTest(bool) override { return Mark("AudioTest"); }
    bool PlayoutTest(const char*) override { return Mark("PlayoutTest"); }
};

// Hands the proxy a LoggingEngine and keeps a plain pointer to it, so the test can read the
// engine's record from outside. The factory ignores both arguments and never deletes what it made.
class LoggingEngineFactory : public AvCallEngineFactory {
public:
    // Points at the latest engine made; null until Create has run, which the test uses to check
    // that the proxy's constructor asked for an engine.
    LoggingEngine* made = nullptr;
    AvCallEngine* Create(AvCallEngineCallback*, bool) override { return made = new LoggingEngine; }
};

// One row of the table: call runs a single operation through the interface and passes its result
// back, text is the proxy's complete log line for it.
struct ProxyCase {
    std::function<bool(AvCallEngine&)> call;
    std::string text;
    bool after;  // logged behind the engine's own line
};

// Compares the complete log of each operation, so a missing line, an extra line and a wrong order
// all fail. The proxy logs first where its text holds nothing but the arguments, and behind the
// engine where the text includes a result, as in "IsAudioRecording() return: 1".
TEST(AvCallEngineProxy, LogsEveryOperationWithItsTextAndForwardsIt)
{
    // Must exist before the proxy, because the line written by the proxy's constructor is checked
    // too.
    LogCapture log;
    LoggingEngineFactory factory;
    AvCallEngineProxy proxy(&factory, nullptr, true);
    ASSERT_NE(factory.made, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"AvCallEngineProxy::AvCallEngineProxy()"});
    // These locals are captured by reference in the table's lambdas, so they have to outlive the
    // loop over the cases.
    DeviceNames devices;
    std::wstring id;
    int volume = 0;
    // Serves only through its address, as a window handle that is not null; the engine here never
    // looks at it.
    int dummy_view = 0;
    // The order of the rows matters in two places below: JoinCall has to stay the fourth row, and
    // the last row has to be one that logs behind the engine. Texts are compared character for
    // character, spacing included.
    const std::vector<ProxyCase> cases = {
        {[](AvCallEngine& e) { return e.ReleaseManager(); }, "AvCallEngineProxy::ReleaseManager()", false},
        {[](AvCallEngine& e) { return e.SetLogPath(L"/tmp/logs/"); },
         "AvCallEngineProxy::SetLogPath() path: /tmp/logs/", false},
        {[](AvCallEngine& e) { return e.SetAudioProfile(3); }, "AvCallEngineProxy::SetAudioProfile() type: 3",
         false},
        {[](AvCallEngine& e) { return e.JoinCall("secret-key", "c", 7, true); },
         "AvCallEngineProxy::JoinCall() channel: c uid: 7 communication: 1", false},
        {[](AvCallEngine& e) { return e.LeaveCall(); }, "AvCallEngineProxy::LeaveCall()", false},
        {[](AvCallEngine& e) { return e.SetClientRole(false); },
         "AvCallEngineProxy::SetClientRole() broadcaster: 0", false},
        {[&](AvCallEngine& e) { return e.ShowLocalVideo(true, &dummy_view); },
         "AvCallEngineProxy::ShowLocalVideo() show: 1", false},
        {[&](AvCallEngine& e) { return e.ShowRemoteVideo(9, &dummy_view); },
         "AvCallEngineProxy::ShowRemoteVideo() uid: 9", false},
        {[](AvCallEngine& e) { return e.StopPreView(); }, "AvCallEngineProxy::StopPreView()", false},
        {[](AvCallEngine& e) { return e.MuteLocalVideo(true); },
         "AvCallEngineProxy::MuteLocalVideo() mute: 1", false},
        {[](AvCallEngine& e) { return e.MuteLocalAudio(false); },
         "AvCallEngineProxy::MuteLocalAudio() mute: 0", false},
        {[](AvCallEngine& e) { return e.MuteRemoteVideo(5, true); },
         "AvCallEngineProxy::MuteRemoteVideo() uid: 5mute: 1", false},
        {[](AvCallEngine& e) { return e.MuteRemoteAudio(5, false); },
         "AvCallEngineProxy::MuteRemoteAudio() uid: 5mute: 0", false},
        {[](AvCallEngine& e) { return e.StartAudioRecording("/r/a.wav"); },
         "AvCallEngineProxy::StartAudioRecording() path: /r/a.wav", false},
        {[](AvCallEngine& e) { return e.StopAudioRecording(); }, "AvCallEngineProxy::StopAudioRecording()",
         false},
        {[](AvCallEngine& e) { return e.IsAudioRecording(); },
         "AvCallEngineProxy::IsAudioRecording() return: 1", true},
        {[](AvCallEngine& e) { return e.EnableAudio(true); }, "AvCallEngineProxy::EnableAudio() enable: 1",
         false},
        {[&](AvCallEngine& e) { return e.GetCameraDeviceInfo(devices); },
         "AvCallEngineProxy::GetCameraDeviceInfo()", false},
        {[&](AvCallEngine& e) { return e.GetAudioDeviceInfo(devices); },
         "AvCallEngineProxy::GetAudioDeviceInfo()", false},
        {[&](AvCallEngine& e) { return e.GetPlayoutDeviceInfo(devices); },
         "AvCallEngineProxy::GetPlayoutDeviceInfo()", false},
        {[&](AvCallEngine& e) { return e.GetCameraDevice(id); }, "AvCallEngineProxy::GetCameraDevice()",
         false},
        {[&](AvCallEngine& e) { return e.GetAudioDevice(id); }, "AvCallEngineProxy::GetAudioDevice()", false},
        {[&](AvCallEngine& e) { return e.GetPlayoutDevice(id); }, "AvCallEngineProxy::GetPlayoutDevice()",
         false},
        // Wide texts keep one byte per character: U+00E9 becomes byte E9.
        {[](AvCallEngine& e) { return e.SetCameraDevice(L"cam-\u00e9"); },
         "AvCallEngineProxy::SetCameraDevice() id: cam-\xE9", false},
        {[](AvCallEngine& e) { return e.SetAudioDevice(L"mic"); },
         "AvCallEngineProxy::SetAudioDevice() id: mic", false},
        {[](AvCallEngine& e) { return e.SetPlayoutDevice(L"spk"); },
         "AvCallEngineProxy::SetPlayoutDevice() id: spk", false},
        {[&](AvCallEngine& e) { return e.GetAudioVolume(&volume); },
         "AvCallEngineProxy::GetAudioVolume() result: 1 volume: 42", true},
        {[&](AvCallEngine& e) { return e.GetPlayoutVolume(&volume); },
         "AvCallEngineProxy::GetPlayoutVolume() result: 1 volume: 42", true},
        {[](AvCallEngine& e) { return e.SetAudioVolume(80); },
         "AvCallEngineProxy::SetAudioVolume() volume: 80", false},
        {[](AvCallEngine& e) { return e.SetPlayoutVolume(81); },
         "AvCallEngineProxy::SetPlayoutVolume() volume: 81", false},
        {[](AvCallEngine& e) { return e.SetPlayoutDeviceMute(true); },
         "AvCallEngineProxy::SetPlayoutDeviceMute() mute: 1", false},
        {[](AvCallEngine& e) { return e.GetPlayoutDeviceMute(); },
         "AvCallEngineProxy::GetPlayoutDeviceMute() return: 1", true},
        {[](AvCallEngine& e) { return e.SetAudioDeviceMute(false); },
         "AvCallEngineProxy::SetAudioDeviceMute() mute: 0", false},
        {[](AvCallEngine& e) { return e.GetAudioDeviceMute(); }, "AvCallEngineProxy::GetAudioDeviceMute()",
         false},
        {[](AvCallEngine& e) { return e.NetworkTest(true); },
         "AvCallEngineProxy::NetworkTest() return: 1test: 1", true},
        {[&](AvCallEngine& e) { return e.CameraTest(&dummy_view); },
         "AvCallEngineProxy::CameraTest() return: 1", true},
        {[](AvCallEngine& e) { return e.AudioTest(false); }, "AvCallEngineProxy::AudioTest() return: 1",
         true},
        {[](AvCallEngine& e) { return e.PlayoutTest("/a/b.wav"); },
         "AvCallEngineProxy::PlayoutTest() return: 1 filename: /a/b.wav", true},
        {[](AvCallEngine& e) { return e.PlayoutTest(nullptr); },
         "AvCallEngineProxy::PlayoutTest() return: 1 filename: null", true},
    };
    for (const ProxyCase& c : cases) {
        // Drops the lines of the previous case, and before the first case the constructor's line,
        // so the comparison sees one operation alone.
        log.Clear();
        // The engine answers true to everything, so true here means that the proxy passed the
        // engine's result back.
        EXPECT_TRUE(c.call(proxy)) << c.text;
        // LeaveCall, with after false, expects its own text and then "engine"; CameraTest, with
        // after true, expects "engine" and then its text with "return: 1".
        const std::vector<std::string> expected =
            c.after ? std::vector<std::string>{"engine", c.text} : std::vector<std::string>{c.text, "engine"};
        EXPECT_EQ(log.Lines(), expected);
    }
    // One engine call for each row: an operation that is not forwarded, or is forwarded twice,
    // changes the total. PlayoutTest has two rows and so counts twice.
    EXPECT_EQ(factory.made->calls.size(), cases.size());
    // Entry 3 is the fourth row: ReleaseManager is 0, SetLogPath 1, SetAudioProfile 2. A row
    // inserted before JoinCall moves this index.
    EXPECT_EQ(factory.made->calls[3], "JoinCall secret-key");  // the key goes on, unlogged
    // The log holds the two lines of the last row at this point, since each turn of the loop
    // starts with Clear.
    EXPECT_TRUE(log.AllInfo());
    // The last row, PlayoutTest with null, logs behind the engine, so the engine's line is the
    // first of the two.
    EXPECT_EQ(log.Files()[0], "engine_proxy_test.cpp");  // the engine's line, for contrast
    log.Clear();
    // LeaveCall logs in front of the engine, which puts the proxy's line at index 0 and lets the
    // next check name the proxy's source file.
    proxy.LeaveCall();
    EXPECT_EQ(log.Files()[0], "avcall_engine_proxy.cpp");
}

// Records what the chat proxy forwards.
class RecordingChatEngine : public ChatEngine {
public:
    // Entries hold the arguments as well as the name, so the test can check the forwarded values,
    // above all for the operations that leave no log line.
    std::vector<std::string> calls;
    // Result of every operation. The test switches it to tell a proxy that returns the engine's
    // result from one that returns a constant.
    bool answer = true;

    bool Mark(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
    bool ReleaseManager() override { return Mark("ReleaseManager"); }
    bool SetLogPath(const std::wstring&) override { return Mark("SetLogPath"); }
    // The third argument is left out of the record, so the test makes no statement about it.
    bool Login(const std::string& key, unsigned uid, int) override
    {
        return Mark("Login " + key + " " + std::to_string(uid));
    }
    bool Logout() override { return Mark("Logout"); }
    bool JoinChat(const std::string& channel) override { return Mark("JoinChat " + channel); }
    bool LeaveChat() override { return Mark("LeaveChat"); }
    bool QueryIsOnline(const std::string& account) override { return Mark("QueryIsOnline " + account); }
    bool SendInstanceMessage(const std::string& account, const std::string& msg) override
    {
        return Mark("SendInstanceMessage " + account + " " + msg);
    }
    bool SendChannelMessage(const std::string& channel, const std::string& msg) override
    {
        return Mark("SendChannelMessage " + channel + " " + msg);
    }
};

// Runs the same table twice, once with an engine that succeeds and once with one that fails: the
// log lines must be equal in both runs, and the result must follow the engine.
TEST(ChatEngineProxy, LogsEveryOperationButTheTwoSendsAndForwardsAll)
{
    LogCapture log;
    auto* recorded = new RecordingChatEngine;  // the proxy's own
    // Keeps the engine within reach after the proxy has taken it over; valid only while the proxy
    // lives.
    RecordingChatEngine& engine = *recorded;
    ChatEngineProxy proxy(recorded);
    struct Case {
        std::function<bool()> call;
        std::string text;  // empty: no line at all
    };
    // The positions are used below: Login is row 2, the two sends are rows 7 and 8. In the Login
    // text the first 7 is the length of "sig-key" and the second is the uid. The blank in front of
    // the JoinChat text is part of the expected line.
    const std::vector<Case> cases = {
        {[&] { return proxy.ReleaseManager(); }, "ChatEngineProxy::ReleaseManager()"},
        {[&] { return proxy.SetLogPath(L"/l/"); }, "ChatEngineProxy::SetLogPath() path: /l/"},
        // The key is a password: its length is logged, never the key.
        {[&] { return proxy.Login("sig-key", 7, 0); },
         "ChatEngineProxy::Login() channelkey: 7 characters, uid: 7"},
        {[&] { return proxy.Logout(); }, "ChatEngineProxy::Logout()"},
        {[&] { return proxy.JoinChat("c"); }, " ChatEngineProxy::JoinChat() channel: c"},
        {[&] { return proxy.LeaveChat(); }, "ChatEngineProxy::LeaveChat()"},
        {[&] { return proxy.QueryIsOnline("8"); }, "ChatEngineProxy::QueryIsOnline() account: 8"},
        {[&] { return proxy.SendInstanceMessage("8", "hi"); }, ""},
        {[&] { return proxy.SendChannelMessage("c", "hi"); }, ""},
    };
    // Two runs over nine rows give 18 recorded calls; entries 0 to 8 belong to the run that
    // answers true.
    for (bool answer : {true, false}) {
        engine.answer = answer;
        for (const Case& c : cases) {
            // Starts each case from an empty log, which the two sends need in order to show that
            // they wrote nothing.
            log.Clear();
            EXPECT_EQ(c.call(), answer) << c.text;
            // An empty text stands for an empty list of lines, not for a list holding one empty
            // line.
            EXPECT_EQ(log.Lines(),
                      c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
        }
    }
    // The full key must reach the engine although the log shows only its length.
    EXPECT_EQ(engine.calls[2], "Login sig-key 7");
    // The sends write no log line, so the record is the one proof that account, channel and
    // message were passed on in the right order.
    EXPECT_EQ(engine.calls[7], "SendInstanceMessage 8 hi");
    EXPECT_EQ(engine.calls[8], "SendChannelMessage c hi");
}

}  // namespace
}  // namespace velqo::test
