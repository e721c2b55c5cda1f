/*
 * Records the signalling SDK's callbacks as one list of comparable events. Each callback copies
 * its arguments into strings and numbers and hands them to Add, which appends under mutex_ and
 * wakes the waiters; the test's thread then waits for a match or a count, or takes copies. Nothing
 * is removed until Clear, so a wait is also met by events that came before it began.
 */
#pragma once

#include "platform/sigsdk/i_call_back.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// One signalling event as the tests compare it.
struct SignalEvent {
    std::string kind;
    std::string channel;
    std::string account;
    std::string text;  // message, message id, status or list "a,b"
    // Also holds the number of accounts for "user-list"; 0 where the callback has no code or its
    // number is not kept.
    int code = 0;
    // Not always a user: "reconnecting" keeps the attempt here, and "user-list" the sum of its
    // uids.
    uint32_t uid = 0;
};

// Keeps every event of one instance; waits on the SDK's thread's deliveries.
class SignalRecorder : public sigsdk::ICallBack {
public:
    using Match = std::function<bool(const SignalEvent&)>;

    // match is called with mutex_ held, so it must not use the recorder itself, not even Count:
    // the mutex is not recursive.
    bool WaitFor(const Match& match, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return Find(match); });
    }
    bool WaitFor(const std::string& kind, int timeout_ms = 5000)
    {
        return WaitFor([&](const SignalEvent& e) { return e.kind == kind; }, timeout_ms);
    }
    // Waits until count events of kind have come.
    bool WaitForCount(const std::string& kind, size_t count, int timeout_ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The whole list is counted afresh at each wake-up, so a Clear during the wait starts the
        // count from 0 again.
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            size_t found = 0;
            for (const SignalEvent& event : events_)
                found += event.kind == kind ? 1 : 0;
            return found >= count;
        });
    }
    // The copies keep their order of arrival and are not affected by later events or Clear.
    std::vector<SignalEvent> Events(const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<SignalEvent> found;
        for (const SignalEvent& event : events_)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }
    size_t Count(const std::string& kind) const { return Events(kind).size(); }
    // Every event so far, in the order they came.
    std::vector<SignalEvent> All() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // Every event so far, one a line, for failure messages.
    std::string Dump() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        // Channel and uid are left out of the line, so two events that differ only in those look
        // alike here.
        for (const SignalEvent& event : events_)
            text +=
                event.kind + " " + event.account + " " + event.text + " " + std::to_string(event.code) + "\n";
        return text;
    }
    // Separates the steps of a test: later waits and counts see only what is added from here on,
    // which can include late deliveries of the step before.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

    void OnLoginSuccess(uint32_t uid, int) override { Add("login", "", "", "", 0, uid); }
    void OnLoginFailed(int code) override { Add("login-failed", "", "", "", code); }
    void OnLogout(int code) override { Add("logout", "", "", "", code); }
    // The attempt goes into uid, so a test matches it there and not in code.
    void OnReconnecting(uint32_t attempt) override { Add("reconnecting", "", "", "", 0, attempt); }
    void OnReconnected(int) override { Add("reconnected"); }
    void OnChannelJoined(const char* channel, size_t size) override { Add("joined", S(channel, size)); }
    void OnChannelJoinFailed(const char* channel, size_t size, int code) override
    {
        Add("join-failed", S(channel, size), "", "", code);
    }
    void OnChannelLeaved(const char* channel, size_t size, int code) override
    {
        Add("left", S(channel, size), "", "", code);
    }
    void OnChannelUserJoined(const char* account, size_t size, uint32_t uid) override
    {
        Add("user-joined", "", S(account, size), "", 0, uid);
    }
    void OnChannelUserLeaved(const char* account, size_t size, uint32_t uid) override
    {
        Add("user-left", "", S(account, size), "", 0, uid);
    }
    void OnChannelUserList(int count, char** accounts, uint32_t* uids) override
    {
        std::string list;
        uint32_t sum = 0;
        // Accounts "ann" and "bob" with uids 3 and 5 give the text "ann,bob", code 2 and uid 8.
        // The sum does not depend on the order of the list, the text does; an empty list gives an
        // empty text and zeros.
        for (int i = 0; i < count; ++i) {
            list += (i ? "," : "") + std::string(accounts[i]);
            sum += uids[i];
        }
        Add("user-list", "", "", list, count, sum);
    }
    // The message id is kept in text, so a test can match the outcome of one particular message,
    // sent or failed.
    void OnMessageSendSuccess(const char* id, size_t size) override { Add("sent", "", "", S(id, size)); }
    void OnMessageSendError(const char* id, size_t size, int code) override
    {
        Add("send-failed", "", "", S(id, size), code);
    }
    void OnMessageInstantReceive(const char* account, size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override
    {
        // The channel stays empty for a direct message; the "channel" event below fills it.
        Add("instant", "", S(account, account_size), S(message, message_size), 0, uid);
    }
    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, uint32_t uid, const char* message,
                                 size_t message_size) override
    {
        Add("channel", S(channel, channel_size), S(account, account_size), S(message, message_size), 0, uid);
    }
    void OnQueryUserStatusResult(const char* account, size_t account_size, const char* status,
                                 size_t status_size) override
    {
        Add("status", "", S(account, account_size), S(status, status_size));
    }
    void OnError(const char* name, size_t name_size, int code, const char* description, size_t size) override
    {
        // The error's name is kept in account, as the event has no field for it, and the
        // description in text.
        Add("error", "", S(name, name_size), S(description, size), code);
    }

private:
    // Built from the length, so the data needs no closing zero and may contain zero bytes; the
    // copy outlives the callback's buffer.
    static std::string S(const char* data, size_t size) { return std::string(data, size); }

    // Takes no lock: the caller must hold mutex_, as WaitFor does whenever its predicate runs.
    bool Find(const Match& match) const
    {
        for (const SignalEvent& event : events_)
            if (match(event))
                return true;
        return false;
    }
    void Add(std::string kind, std::string channel = {}, std::string account = {}, std::string text = {},
             int code = 0, uint32_t uid = 0)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(
                {std::move(kind), std::move(channel), std::move(account), std::move(text), code, uid});
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex. All waiters are woken because each may look for a different event.
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SignalEvent> events_;
};

}  // namespace velqo::test
