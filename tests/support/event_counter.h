// Counts the events of one type an object gets.
#pragma once

#include <QEvent>
#include <QObject>

namespace velqo::test {

// Installs itself as watched's event filter (installed last, it sees each
// event first) and counts the events of type that pass.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type);

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEvent::Type type_;
};

}  // namespace velqo::test
