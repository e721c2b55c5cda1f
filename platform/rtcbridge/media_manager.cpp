/*
 * Keeps the media channel's name and key until JoinChannel passes them on; an empty name fails
 * without asking the engine.
 */
#include "platform/rtcbridge/media_manager.h"

#include "platform/rtcbridge/agora_object.h"

namespace velqo::rtcbridge {

MediaManager::MediaManager(CAgoraObject* agora) : agora_(agora) {}

void MediaManager::SetMsgHandlerWnd(QObject* window)
{
    agora_->SetMediaWindow(window);
}

bool MediaManager::JoinChannel(unsigned uid)
{
    return !channel_name_.empty() && agora_->JoinChannel(channel_key_, channel_name_, uid);
}

}  // namespace velqo::rtcbridge
