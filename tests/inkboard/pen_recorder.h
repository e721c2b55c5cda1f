/*
 * Turns each driver callback into an Event and appends it to one list, so points and states keep
 * their common order. Callbacks may come from several threads while a test reads, so mutex_ guards
 * the list. The filtered views and HasState work on a copy taken by Events().
 */
#pragma once

#include "inkboard/handwrite_device_callback.h"

#include <QThread>

#include <mutex>
#include <vector>

namespace velqo::test {

// A client callback that keeps every point and state in arrival order, with
// the thread it came on.
class PenRecorder : public HandwriteDeviceCallback {
public:
    // is_state tells which fields count: state and text, or point. The others keep their defaults.
    struct Event {
        bool is_state = false;
        int state = 0;
        std::string text;
        pen_info point;
        QThread* thread = nullptr;
    };

    void OnPointData(const pen_info& point) override
    {
        Event event;
        event.point = point;
        Add(event);
    }
    void OnDeviceConnectState(const InkboardStateNotify& state) override
    {
        Event event;
        event.is_state = true;
        event.state = state.state;
        event.text = state.text;
        Add(event);
    }

    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<int> States() const
    {
        std::vector<int> states;
        // Events() does the locking. Taking mutex_ here as well would deadlock, as it is not
        // recursive.
        for (const Event& event : Events()) {
            if (event.is_state)
                states.push_back(event.state);
        }
        return states;
    }
    std::vector<pen_info> Points() const
    {
        std::vector<pen_info> points;
        for (const Event& event : Events()) {
            if (!event.is_state)
                points.push_back(event.point);
        }
        return points;
    }
    bool HasState(int state) const
    {
        for (int seen : States()) {
            if (seen == state)
                return true;
        }
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    void Add(Event event)
    {
        // Runs inside the callback, so this is the thread the driver called on.
        event.thread = QThread::currentThread();
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace velqo::test
