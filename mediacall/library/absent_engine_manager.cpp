/*
 * Answers null for both engines, even after Init, so users of this manager must check each pointer
 * first.
 */
#include "mediacall/library/absent_engine_manager.h"

namespace velqo {

AvCallEngine* AbsentEngineManager::GetAvCallEngine()
{
    return nullptr;
}

ChatEngine* AbsentEngineManager::GetChatEngine()
{
    return nullptr;
}

void AbsentEngineManager::Init(ChatEngineCallback*, AvCallEngineCallback*, bool) {}

void AbsentEngineManager::Release() {}

}  // namespace velqo
