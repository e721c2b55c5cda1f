/*
 * Flattens the engine's callbacks into one list of plain events that a test can wait on and
 * compare. Each callback packs its arguments into an RtcEvent and passes it to Add, which stores
 * it under mutex_ and wakes the waiters; the test's thread searches the list with WaitFor or
 * WaitForCount, or copies events out. Events stay until Clear, so a wait also succeeds on one that
 * came before it began.
 */
#pragma once

#include "platform/rtcsdk/rtc_event_handler.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// One audio/video event as the tests compare it.
struct RtcEvent {
    std::string kind;
    std::string text;  // channel, message, device id or api name
    unsigned uid = 0;
    // Which value sits where goes by kind: "audio-quality" has quality in a, delay in b and lost
    // in c, while "first-remote-frame" has width, height and elapsed. Fields a callback doesn't
    // fill stay 0.
    int a = 0;  // code, elapsed, reason, quality, width, volume...
    int b = 0;
    int c = 0;
};

// Keeps every event of one engine; waits on the engine's deliveries.
class RtcEventRecorder : public rtcsdk::IRtcEngineEventHandler {
public:
    using Match = std::function<bool(const RtcEvent&)>;

    // match runs with mutex_ held, so it must not call back into the recorder: the mutex is not
    // recursive. It is tried on the whole list again at each wake-up, so it should give the same
    // result for the same event.
    bool WaitFor(const Match& match, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            for (const RtcEvent& event : events_)
                if (match(event))
                    return true;
            return false;
        });
    }
    bool WaitFor(const std::string& kind, int timeout_ms = 5000)
    {
        return WaitFor([&](const RtcEvent& e) { return e.kind == kind; }, timeout_ms);
    }
    // Succeeds with count or more events of the kind since the last Clear; a count of 0 succeeds
    // at once.
    bool WaitForCount(const std::string& kind, size_t count, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            size_t found = 0;
            for (const RtcEvent& event : events_)
                found += event.kind == kind ? 1 : 0;
            return found >= count;
        });
    }
    // Returns copies in order of arrival, which stay valid after Clear or further deliveries.
    std::vector<RtcEvent> Events(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<RtcEvent> found;
        for (const RtcEvent& event : events_)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }
    size_t Count(const std::string& kind) const { return Events(kind).size(); }
    // Used between the steps of a test, this keeps a later wait from matching an old event. An
    // event of the earlier step that is delivered after it is still recorded.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

    void OnJoinChannelSuccess(const char* channel, unsigned uid, int elapsed) override
    {
        // The text is copied into the event's string, so it outlives the callback; the pointer
        // must not be null.
        Add({"joined", channel, uid, elapsed});
    }
    void OnRejoinChannelSuccess(const char* channel, unsigned uid, int elapsed) override
    {
        Add({"rejoined", channel, uid, elapsed});
    }
    void OnWarning(int warn, const char* msg) override { Add({"warning", msg, 0, warn}); }
    void OnError(int err, const char* msg) override { Add({"error", msg, 0, err}); }
    void OnAudioQuality(unsigned uid, int quality, unsigned short delay, unsigned short lost) override
    {
        Add({"audio-quality", "", uid, quality, delay, lost});
    }
    void OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers, unsigned count, int total) override
    {
        // text lists "uid:volume" of every speaker.
        std::string list;
        // Speakers 7 at volume 30 and 9 at volume 12 give the text "7:30,9:12", with uid 7, a 2
        // and b the total.
        for (unsigned i = 0; i < count; ++i)
            list +=
                (i ? "," : "") + std::to_string(speakers[i].uid) + ":" + std::to_string(speakers[i].volume);
        // With no speakers the array is not touched and uid is 0.
        Add({"volume", list, count ? speakers[0].uid : 0, static_cast<int>(count), total});
    }
    void OnLeaveChannel(const rtcsdk::RtcStats& stats) override
    {
        // Of the statistics only the duration (a) and the user count (b) are kept.
        Add({"left", "", 0, static_cast<int>(stats.duration_s), static_cast<int>(stats.user_count)});
    }
    void OnAudioDeviceStateChanged(const char* id, int type, int state) override
    {
        Add({"audio-device", id, 0, type, state});
    }
    void OnVideoDeviceStateChanged(const char* id, int type, int state) override
    {
        Add({"video-device", id, 0, type, state});
    }
    void OnNetworkQuality(unsigned uid, int tx, int rx) override { Add({"network", "", uid, tx, rx}); }
    void OnLastmileQuality(int quality) override { Add({"lastmile", "", 0, quality}); }
    void OnFirstLocalVideoFrame(int width, int height, int elapsed) override
    {
        Add({"first-local-frame", "", 0, width, height, elapsed});
    }
    void OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed) override
    {
        Add({"first-remote-decoded", "", uid, width, height, elapsed});
    }
    void OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) override
    {
        Add({"first-remote-frame", "", uid, width, height, elapsed});
    }
    void OnUserJoined(unsigned uid, int elapsed) override { Add({"user-joined", "", uid, elapsed}); }
    void OnUserOffline(unsigned uid, int reason) override { Add({"user-offline", "", uid, reason}); }
    // The flag is stored in a as 1 or 0, here and in the two callbacks below.
    void OnUserMuteAudio(unsigned uid, bool muted) override { Add({"mute-audio", "", uid, muted}); }
    void OnUserMuteVideo(unsigned uid, bool muted) override { Add({"mute-video", "", uid, muted}); }
    void OnUserEnableVideo(unsigned uid, bool enabled) override { Add({"enable-video", "", uid, enabled}); }
    void OnApiCallExecuted(const char* api, int error) override { Add({"api", api, 0, error}); }
    void OnConnectionInterrupted() override { Add({"connection-interrupted", ""}); }
    void OnConnectionLost() override { Add({"connection-lost", ""}); }

private:
    // The lock is released before the notification, so a woken waiter can take mutex_ at once.
    void Add(RtcEvent event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RtcEvent> events_;
};

}  // namespace velqo::test
