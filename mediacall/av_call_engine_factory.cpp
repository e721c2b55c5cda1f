#include "mediacall/av_call_engine_factory.h"

#include "mediacall/null_av_call_engine.h"

namespace velqo {

AvCallEngine* AgoraAvCallEngineFactory::Create(AvCallEngineCallback*, bool)
{
    return new NullAvCallEngine;
}

}  // namespace velqo
