#pragma once

#include <QProcess>
#include <QString>

namespace velqo::test {

// An X server of the test's own for one client: with each client on a
// screen of its own, what a screen shows where a window is is that window,
// never another client's window stacked over it.
class OwnScreen {
public:
    ~OwnScreen();

    // Starts the server on a free display; false with its words in Error()
    // when it did not come.
    bool Start();
    void Stop();
    QString Error();
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

}  // namespace velqo::test
