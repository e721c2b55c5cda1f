#pragma once

#include <QThread>

namespace velqo {

// A worker kept for scanning the running processes; nothing starts it, and
// its run is QThread's own.
class ScanProcessThread : public QThread {
    Q_OBJECT
public:
    ScanProcessThread() = default;
};

}  // namespace velqo
