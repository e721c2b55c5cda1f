#include "mediacall/cag_engine_event_handler.h"

#include "mediacall/av_call_engine_callback.h"

namespace velqo {

CAGEngineEventHandler& CAGEngineEventHandler::Instance()
{
    static CAGEngineEventHandler handler;
    return handler;
}

CAGEngineEventHandler::~CAGEngineEventHandler()
{
    callback_.store(nullptr);
}

void CAGEngineEventHandler::OnJoinChannelSuccess(const char* channel, unsigned uid, int)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnJoinChannel(channel, uid);
}

void CAGEngineEventHandler::OnRejoinChannelSuccess(const char* channel, unsigned uid, int)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnRejoinChannel(channel, uid);
}

void CAGEngineEventHandler::OnWarning(int warn, const char* msg)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnWarning(warn, msg);
}

void CAGEngineEventHandler::OnError(int err, const char* msg)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnError(err, msg);
}

void CAGEngineEventHandler::OnAudioQuality(unsigned uid, int quality, unsigned short delay,
                                           unsigned short lost)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnAudioQuality(uid, quality, delay, lost);
}

void CAGEngineEventHandler::OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers,
                                                    unsigned speaker_count, int total_volume)
{
    AvCallEngineCallback* c = Callback();
    if (!c || !speakers || speaker_count == 0)
        return;
    c->OnAudioVolumeIndication(speakers[0].uid, speakers[0].volume, total_volume);
}

void CAGEngineEventHandler::OnLeaveChannel(const rtcsdk::RtcStats&)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnLeaveChannel();
}

void CAGEngineEventHandler::OnAudioDeviceStateChanged(const char* device_id, int device_type,
                                                      int device_state)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnAudioDeviceStateChanged(device_id, device_type, device_state);
}

void CAGEngineEventHandler::OnVideoDeviceStateChanged(const char* device_id, int device_type,
                                                      int device_state)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnVideoDeviceStateChanged(device_id, device_type, device_state);
}

void CAGEngineEventHandler::OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnNetworkQuality(uid, tx_quality, rx_quality);
}

void CAGEngineEventHandler::OnLastmileQuality(int quality)
{
    if (AvCallEngineCallback* c = Callback())
        c->onLastmileQuality(quality);
}

void CAGEngineEventHandler::OnFirstLocalVideoFrame(int width, int height, int elapsed)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnFirstLocalVideoFrame(width, height, elapsed);
}

void CAGEngineEventHandler::OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnFirstRemoteVideoDecoded(uid, width, height, elapsed);
}

void CAGEngineEventHandler::OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnFirstRemoteVideoFrame(uid, width, height, elapsed);
}

void CAGEngineEventHandler::OnUserJoined(unsigned uid, int elapsed)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnUserJoined(uid, elapsed);
}

void CAGEngineEventHandler::OnUserOffline(unsigned uid, int reason)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnUserOffline(uid, reason);
}

void CAGEngineEventHandler::OnUserMuteAudio(unsigned uid, bool muted)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnUserMuteAudio(uid, muted);
}

void CAGEngineEventHandler::OnUserMuteVideo(unsigned uid, bool muted)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnUserMuteVideo(uid, muted);
}

void CAGEngineEventHandler::OnUserEnableVideo(unsigned uid, bool enabled)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnUserEnableVideo(uid, enabled);
}

void CAGEngineEventHandler::OnApiCallExecuted(const char* api, int error)
{
    if (AvCallEngineCallback* c = Callback())
        c->OnApiCallExecuted(api, error);
}

void CAGEngineEventHandler::OnConnectionLost()
{
    if (AvCallEngineCallback* c = Callback())
        c->OnConnectionLost();
}

}  // namespace velqo
