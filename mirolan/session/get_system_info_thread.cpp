#include "mirolan/session/get_system_info_thread.h"

#include <glog/logging.h>

namespace velqo {

GetSystemInfoThread* GetSystemInfoThread::GetInstance()
{
    // Never freed: a queued reply may still be on its way at exit.
    static GetSystemInfoThread* instance = new GetSystemInfoThread;
    return instance;
}

void GetSystemInfoThread::OnLoginResponse(LoginResponse response)
{
    if (response.get_hasError())
        return;
    ++seam_reached_;
    LOG(INFO) << "login: the heartbeat channel and the inventory report are not part of this build yet";
}

}  // namespace velqo
