#pragma once

// Notes the moment a top-level window of a class has first been painted and
// put on the screen: the end of the window system's expose (or update
// request) during which a widget of that window painted. Watches the whole
// application until then and removes itself after. The lesson driver uses
// it for the client's login window, the user-waits benchmark's floor for
// its bare window, so both are timed alike.

#include <QObject>
#include <QString>

#include <functional>

namespace velqo::test {

// Monotonic nanoseconds, the clock every process of a benchmark shares.
long long MonotonicNs();

class FirstPaintWatch : public QObject {
public:
    // painted gets the monotonic clock's nanoseconds, once.
    FirstPaintWatch(QString window_class, std::function<void(long long painted_ns)> painted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsWatchedWindow(QObject* object) const;

    const QString window_class_;
    std::function<void(long long)> painted_;
    bool dispatching_ = false;
    bool painted_inside_ = false;
};

}  // namespace velqo::test
