#include "mirolan/app/av_engines.h"

#include <glog/logging.h>

namespace velqo {

bool InitAvEngines()
{
    // The engine manager and the classroom's callback adapters plug in here
    // once they are part of the build.
    LOG(INFO) << "start-up: audio/video engines are not part of this build yet";
    return true;
}

}  // namespace velqo
