#pragma once

#include <QObject>

namespace velqo {

// Placeholder for queued sending: the channel writes directly.
class SendTask : public QObject {
    Q_OBJECT

public:
    explicit SendTask(QObject* parent = nullptr);

    void add(char* data, int length);
};

}  // namespace velqo
