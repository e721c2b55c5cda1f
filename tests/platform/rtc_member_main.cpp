// An audio/video call member in a process of its own, for tests that need a
// second client beside a process-wide engine, or one they can kill: joins,
// prints "joined <uid>", then follows commands on its standard input
// ("mute-audio 0|1", "mute-video 0|1", "leave") and ends when it is closed.
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/rtc_interfaces.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace {

// Prints each event as one line for the parent process. A lock per object is enough, as main makes
// one Events and nothing else writes to standard output.
class Events : public velqo::rtcsdk::IRtcEngineEventHandler {
public:
    void OnJoinChannelSuccess(const char*, unsigned uid, int) override
    {
        Say("joined " + std::to_string(uid));
    }
    void OnError(int err, const char*) override { Say("error " + std::to_string(err)); }
    void OnLeaveChannel(const velqo::rtcsdk::RtcStats&) override { Say("left"); }
    void OnUserJoined(unsigned uid, int) override { Say("user-joined " + std::to_string(uid)); }
    void OnUserOffline(unsigned uid, int reason) override
    {
        Say("user-offline " + std::to_string(uid) + " " + std::to_string(reason));
    }

private:
    void Say(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::printf("%s\n", line.c_str());
        // The parent reads through a pipe, where a line would otherwise stay in the buffer while
        // the parent waits for it.
        std::fflush(stdout);
    }
    std::mutex mutex_;
};

}  // namespace

int main(int argc, char** argv)
{
    // The program name and four arguments make five.
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s port channel uid key\n", argv[0]);
        return 2;
    }
    // Has to outlive the engine, which keeps calling it until it is released below.
    Events events;
    velqo::rtcsdk::RtcEngineContext context;
    context.event_handler = &events;
    context.app_id = "0123456789abcdef0123456789abcdef";
    context.broker_port = std::atoi(argv[1]);
    velqo::rtcsdk::RtcEngine* engine = velqo::rtcsdk::CreateRtcEngine();
    if (engine->Initialize(context) != 0)
        return 1;
    void* result = nullptr;
    engine->QueryInterface(velqo::rtcsdk::kParameterEngineId, &result);
    auto* parameters = static_cast<velqo::rtcsdk::RtcParameters*>(result);
    // JoinChannel takes the key before the channel, the reverse of the command line's order:
    // argv[4] is the key and argv[2] the channel.
    if (engine->JoinChannel(argv[4], argv[2], nullptr,
                            static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))) != 0)
        return 1;
    std::string command;
    // Blocks until a line comes and stops when standard input closes, so a parent that goes away
    // also ends this member.
    while (std::getline(std::cin, command)) {
        // Matching whole lines means the last character can only be '0' or '1': "mute-audio 1"
        // sets true, "mute-audio 0" false. Lines that match no command are ignored.
        if (command == "mute-audio 1" || command == "mute-audio 0")
            parameters->SetBool("rtc.audio.mute_me", command.back() == '1');
        else if (command == "mute-video 1" || command == "mute-video 0")
            parameters->SetBool("rtc.video.mute_me", command.back() == '1');
        else if (command == "leave")
            engine->LeaveChannel();
    }
    // Obtained from the engine, so it is released before the engine is.
    parameters->Release();
    engine->Release(true);
    return 0;
}
