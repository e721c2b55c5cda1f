#pragma once

#include "libcomms/http_conn_callback.h"

#include <QJsonObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velqo::test {

// A callback that counts its constructions, deliveries and destructions, so
// ownership faults show up as counts (and as use-after-free under ASan).
class CountingCallback : public HttpConnCallback {
public:
    struct Counters {
        std::atomic<int> made{0};
        std::atomic<int> handled{0};
        std::atomic<int> deleted{0};
        std::atomic<bool> deleted_after_handle{true};
        std::mutex mutex;
        std::string last_body;
        std::thread::id handle_thread;

        std::string LastBody();
    };

    explicit CountingCallback(Counters& counters);
    ~CountingCallback() override;
    void handle(const std::string& body) override;

private:
    Counters& counters_;
    bool handled_ = false;
};

// The members of a JSON object text (an empty object when it is none).
QJsonObject JsonObjectOf(const std::string& text);

// Runs the events until gone says the object has deleted itself (with a
// deferred delete); whether it went. Qt runs a deferred delete only at the
// loop level it was posted from or below, and it may have been posted from
// inside a WaitUntil: so no nested loop here, and deferred deletes are asked
// for by name.
bool GoesAwayWhen(const std::function<bool()>& gone);
template <typename T>
bool GoesAway(const QPointer<T>& object)
{
    return GoesAwayWhen([&] { return object.isNull(); });
}

}  // namespace velqo::test
