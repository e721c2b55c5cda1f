/*
 * Turns each engine notification into one line of text and keeps it, so that a test can wait for
 * an event and then compare what was reported. Each callback builds its line and hands it to Add,
 * which appends it under the mutex and wakes the waiters. WaitForCount and Lines read the same
 * list under that mutex and select by prefix, so the words a line starts with are what tests
 * search for. Lines are never removed: a wait has to ask for the total since construction, not for
 * the number of new events.
 */
#pragma once

#include "mediacall/chat_engine_callback.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// Keeps the signalling engine's notifications as "name code|text|text|uid".
class ChatRecorder : public ChatEngineCallback {
public:
    // Lines that came before the call count too, so an event that has already arrived returns true
    // at once. False means the count was still too low when the time ran out.
    bool WaitForCount(const std::string& prefix, size_t count, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait gives up the mutex while it sleeps, which lets Add in, and holds it whenever
        // the predicate runs. The predicate also absorbs wake-ups caused by lines with another
        // prefix.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return CountLocked(prefix) >= count; });
    }
    // Returns copies in order of arrival, so the caller needs no lock afterwards. The match is
    // plain text: "login 1" finds "login 1|7" but also "login 10|7", and an empty prefix finds
    // every line.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        return found;
    }

    void OnLogin(int code, unsigned uid) override
    {
        Add("login " + std::to_string(code) + "|" + std::to_string(uid));
    }
    void OnLogout(int code) override { Add("logout " + std::to_string(code)); }
    void OnChannelJoined(int code, const char* channel, size_t size) override
    {
        Add("joined " + std::to_string(code) + "|" + S(channel, size));
    }
    void OnChannelLeaved(int code, const char* channel, size_t size) override
    {
        Add("left " + std::to_string(code) + "|" + S(channel, size));
    }
    void OnUserJoined(const char* account, size_t size, unsigned uid) override
    {
        Add("user-joined " + S(account, size) + "|" + std::to_string(uid));
    }
    void OnUserLeaved(const char* account, size_t size, unsigned uid) override
    {
        Add("user-left " + S(account, size) + "|" + std::to_string(uid));
    }
    // The accounts come without sizes and are read up to their terminating zero. Users a (1) and b
    // (2) give "user-list a|1 b|2"; n = 0 gives the bare word.
    void OnChannelUserList(int n, char** accounts, unsigned* uids) override
    {
        std::string line = "user-list";
        for (int i = 0; i < n; ++i)
            line += " " + std::string(accounts[i]) + "|" + std::to_string(uids[i]);
        Add(line);
    }
    // For the two query results only the fact of the call is kept, not the arguments.
    void OnChannelQueryUserNumResult(int, const char*, size_t, int) override { Add("user-num"); }
    void onQueryUserStatusResult(const char*, size_t, const char*, size_t) override { Add("user-status"); }
    void OnMessageInstanceReceive(const char* account, size_t account_size, unsigned uid, const char* msg,
                                  size_t msg_size) override
    {
        Add("instant " + S(account, account_size) + "|" + std::to_string(uid) + "|" + S(msg, msg_size));
    }
    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, unsigned uid, const char* msg, size_t msg_size) override
    {
        Add("channel " + S(channel, channel_size) + "|" + S(account, account_size) + "|" +
            std::to_string(uid) + "|" + S(msg, msg_size));
    }
    void OnMessageSend(int code, const char* id, size_t size) override
    {
        Add("send " + std::to_string(code) + "|" + S(id, size));
    }
    void OnError(int code, const char* name, size_t name_size, const char* desc, size_t desc_size) override
    {
        Add("error " + std::to_string(code) + "|" + S(name, name_size) + "|" + S(desc, desc_size));
    }

private:
    // Copies by size, so the data needs no terminating zero and zero bytes inside it survive.
    static std::string S(const char* data, size_t size) { return std::string(data, size); }
    // The caller must hold mutex_. Locking here would deadlock, since WaitForCount calls this with
    // the mutex already locked.
    size_t CountLocked(const std::string& prefix) const
    {
        size_t count = 0;
        for (const std::string& line : lines_)
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }
    void Add(std::string line)
    {
        {
            // The lock ends with the inner block, before the notification, so a woken waiter does
            // not run straight into a held mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(std::move(line));
        }
        // Wakes all waiters, because several threads may be waiting for different prefixes.
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace velqo::test
