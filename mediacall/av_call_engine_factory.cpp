/*
 * Makes the SDK-backed engine behind the AvCallEngine interface; the caller owns the returned
 * object.
 */
#include "mediacall/av_call_engine_factory.h"

#include "mediacall/agora_av_call_engine.h"

namespace velqo {

AvCallEngine* AgoraAvCallEngineFactory::Create(AvCallEngineCallback* callback, bool enable_video)
{
    return new AgoraAvCallEngine(callback, enable_video);
}

}  // namespace velqo
