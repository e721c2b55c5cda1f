#pragma once

#include "libbedrock/api/login_records.h"

#include <QThread>

namespace velqo {

// After each successful login: starts the heartbeat channel and reports the
// computer's inventory on a thread of its own. Process-wide; the start
// paths connect the facade's login replies to OnLoginResponse, queued.
//
// Today only the place exists: both steps are built with the heartbeat
// channel and the inventory report, and the slot logs that it was reached.
class GetSystemInfoThread : public QThread {
    Q_OBJECT
public:
    static GetSystemInfoThread* GetInstance();

    // Successful logins reached the place of the heartbeat and inventory
    // start so far (tests read it).
    int SeamReached() const { return seam_reached_; }

public slots:
    void OnLoginResponse(LoginResponse response);

private:
    GetSystemInfoThread() = default;

    int seam_reached_ = 0;
};

}  // namespace velqo
