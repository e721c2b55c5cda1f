/*
 * Turns the call engine's notifications into text lines that a test can wait for and compare.
 * Overrides hand their name and arguments to one variadic helper, which builds the line, appends
 * it under the mutex and then wakes any waiter. Because readers take the same mutex, notifications
 * may arrive on another thread than the one checking them. Lines keep their arrival order until
 * cleared, so a recorder reused for several steps has to be cleared between them, or an old line
 * satisfies a new wait.
 */
#pragma once

#include "mediacall/av_call_engine_callback.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// Keeps the call engine's notifications as "Name arg|arg|...".
class CallRecorder : public AvCallEngineCallback {
public:
    // Lines already held count too, so a notification that came before this call returns true at
    // once. The prefix is plain text: "OnUserJoined 7" also matches uid 77 unless the "|" is
    // included.
    bool WaitFor(const std::string& prefix, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate runs with mutex_ held, so it must not call Lines(), which would lock
        // again.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return CountLocked(prefix) > 0; });
    }
    // Returns copies, which stay valid after a later Clear(). The default empty prefix matches
    // every line.
    std::vector<std::string> Lines(const std::string& prefix = std::string()) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

    void OnJoinChannel(const char* channel, unsigned uid) override { Add("OnJoinChannel", T(channel), uid); }
    void OnRejoinChannel(const char* channel, unsigned uid) override
    {
        Add("OnRejoinChannel", T(channel), uid);
    }
    void OnWarning(int warn, const char* msg) override { Add("OnWarning", warn, T(msg)); }
    void OnError(int err, const char* msg) override { Add("OnError", err, T(msg)); }
    void OnLeaveChannel() override { Add("OnLeaveChannel"); }
    void OnUserJoined(unsigned uid, int elapsed) override { Add("OnUserJoined", uid, elapsed); }
    void OnUserOffline(unsigned uid, int reason) override { Add("OnUserOffline", uid, reason); }
    // A bool is promoted to int on its way through std::to_string, so true is kept as "1", not
    // "true".
    void OnUserMuteAudio(unsigned uid, bool muted) override { Add("OnUserMuteAudio", uid, muted); }
    void OnUserMuteVideo(unsigned uid, bool muted) override { Add("OnUserMuteVideo", uid, muted); }
    void OnAudioQuality(unsigned uid, int quality, unsigned short delay, unsigned short lost) override
    {
        Add("OnAudioQuality", uid, quality, delay, lost);
    }
    void OnAudioVolumeIndication(unsigned uid, unsigned volume, int total) override
    {
        Add("OnAudioVolumeIndication", uid, volume, total);
    }
    void OnAudioDeviceStateChanged(const char* id, int type, int state) override
    {
        Add("OnAudioDeviceStateChanged", T(id), type, state);
    }
    void OnVideoDeviceStateChanged(const char* id, int type, int state) override
    {
        Add("OnVideoDeviceStateChanged", T(id), type, state);
    }
    // The lower-case "o" is kept in the line, so tests must look for "onLastmileQuality".
    void onLastmileQuality(int quality) override { Add("onLastmileQuality", quality); }
    void OnNetworkQuality(unsigned uid, int tx, int rx) override { Add("OnNetworkQuality", uid, tx, rx); }
    void OnFirstLocalVideoFrame(int width, int height, int elapsed) override
    {
        Add("OnFirstLocalVideoFrame", width, height, elapsed);
    }
    void OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed) override
    {
        Add("OnFirstRemoteVideoDecoded", uid, width, height, elapsed);
    }
    void OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) override
    {
        Add("OnFirstRemoteVideoFrame", uid, width, height, elapsed);
    }
    void OnApiCallExecuted(const char* api, int error) override { Add("OnApiCallExecuted", T(api), error); }
    void OnConnectionLost() override { Add("OnConnectionLost"); }
    void OnUserEnableVideo(unsigned uid, bool enabled) override { Add("OnUserEnableVideo", uid, enabled); }

private:
    // Building a std::string from a null pointer is undefined, so null becomes visible text first.
    static std::string T(const char* text) { return text ? text : "(null)"; }
    static std::string Text(const std::string& value) { return value; }
    template <typename V>
    static std::string Text(V value)
    {
        return std::to_string(value);
    }

    // The fold runs left to right and swaps the separator after the first argument: "OnUserJoined"
    // with 1002 and 12 grows to "OnUserJoined 1002" and then "OnUserJoined 1002|12".
    template <typename... Args>
    void Add(const char* name, Args... args)
    {
        std::string line = name;
        const char* separator = " ";
        ((line += separator + Text(args), separator = "|"), ...);
        (void)separator;  // unused by notifications without arguments
        {
            // The lock ends before notify_all, so a woken waiter need not block on it.
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        changed_.notify_all();
    }
    // The caller must already hold mutex_.
    size_t CountLocked(const std::string& prefix) const
    {
        size_t count = 0;
        for (const std::string& line : lines_)
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace velqo::test
