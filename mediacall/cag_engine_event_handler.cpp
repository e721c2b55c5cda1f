/*
 * Passes the SDK's events on to one registered callback. An event enters on the SDK's thread, goes
 * through Deliver, which takes the mutex and checks the pointer, and reaches the client before the
 * SDK's call returns. The same mutex guards setting and clearing the callback, so a change waits
 * for a delivery under way on another thread. A client event method must therefore not wait for a
 * thread that is itself changing the callback, or both would hang.
 */
#include "mediacall/cag_engine_event_handler.h"

#include "mediacall/av_call_engine_callback.h"

namespace velqo {

CAGEngineEventHandler& CAGEngineEventHandler::Instance()
{
    // A function-local static is constructed on the first call, and the language makes that happen
    // once even when several threads arrive together.
    static CAGEngineEventHandler handler;
    return handler;
}

CAGEngineEventHandler::~CAGEngineEventHandler()
{
    // Goes through the lock, so destruction waits for an event still being delivered on another
    // thread.
    SetCallback(nullptr);
}

void CAGEngineEventHandler::SetCallback(AvCallEngineCallback* callback)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callback_ = callback;
}

void CAGEngineEventHandler::ReleaseCallback(AvCallEngineCallback* callback)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // For example, engine A sets callback a, then engine B sets b. When A releases a, the stored
    // pointer is b, so nothing is cleared and B keeps its events.
    if (callback_ == callback)
        callback_ = nullptr;
}

AvCallEngineCallback* CAGEngineEventHandler::Callback() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The lock ends with the return, so another thread may replace the callback before the caller
    // uses this pointer.
    return callback_;
}

void CAGEngineEventHandler::OnJoinChannelSuccess(const char* channel, unsigned uid, int)
{
    // Capturing by reference works because Deliver runs the lambda before it returns. The elapsed
    // time is dropped, as the client's method has no place for it.
    Deliver([&](AvCallEngineCallback* c) { c->OnJoinChannel(channel, uid); });
}

void CAGEngineEventHandler::OnRejoinChannelSuccess(const char* channel, unsigned uid, int)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnRejoinChannel(channel, uid); });
}

void CAGEngineEventHandler::OnWarning(int warn, const char* msg)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnWarning(warn, msg); });
}

void CAGEngineEventHandler::OnError(int err, const char* msg)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnError(err, msg); });
}

void CAGEngineEventHandler::OnAudioQuality(unsigned uid, int quality, unsigned short delay,
                                           unsigned short lost)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnAudioQuality(uid, quality, delay, lost); });
}

void CAGEngineEventHandler::OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers,
                                                    unsigned speaker_count, int total_volume)
{
    // Checked before the lambda reads element 0, which exists only in a non-empty list.
    if (!speakers || speaker_count == 0)
        return;
    Deliver([&](AvCallEngineCallback* c) {
        // With speakers (uid 7, volume 120) and (uid 9, volume 80) and a total of 200, the client
        // gets one call with 7, 120 and 200.
        c->OnAudioVolumeIndication(speakers[0].uid, speakers[0].volume, total_volume);
    });
}

void CAGEngineEventHandler::OnLeaveChannel(const rtcsdk::RtcStats&)
{
    // The call statistics are not passed on; the client learns only that the channel was left.
    Deliver([&](AvCallEngineCallback* c) { c->OnLeaveChannel(); });
}

void CAGEngineEventHandler::OnAudioDeviceStateChanged(const char* device_id, int device_type,
                                                      int device_state)
{
    Deliver(
        [&](AvCallEngineCallback* c) { c->OnAudioDeviceStateChanged(device_id, device_type, device_state); });
}

void CAGEngineEventHandler::OnVideoDeviceStateChanged(const char* device_id, int device_type,
                                                      int device_state)
{
    Deliver(
        [&](AvCallEngineCallback* c) { c->OnVideoDeviceStateChanged(device_id, device_type, device_state); });
}

void CAGEngineEventHandler::OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnNetworkQuality(uid, tx_quality, rx_quality); });
}

void CAGEngineEventHandler::OnLastmileQuality(int quality)
{
    // The client's method is spelled with a small first letter, unlike its neighbours.
    Deliver([&](AvCallEngineCallback* c) { c->onLastmileQuality(quality); });
}

void CAGEngineEventHandler::OnFirstLocalVideoFrame(int width, int height, int elapsed)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnFirstLocalVideoFrame(width, height, elapsed); });
}

void CAGEngineEventHandler::OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnFirstRemoteVideoDecoded(uid, width, height, elapsed); });
}

void CAGEngineEventHandler::OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnFirstRemoteVideoFrame(uid, width, height, elapsed); });
}

void CAGEngineEventHandler::OnUserJoined(unsigned uid, int elapsed)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnUserJoined(uid, elapsed); });
}

void CAGEngineEventHandler::OnUserOffline(unsigned uid, int reason)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnUserOffline(uid, reason); });
}

void CAGEngineEventHandler::OnUserMuteAudio(unsigned uid, bool muted)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnUserMuteAudio(uid, muted); });
}

void CAGEngineEventHandler::OnUserMuteVideo(unsigned uid, bool muted)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnUserMuteVideo(uid, muted); });
}

void CAGEngineEventHandler::OnUserEnableVideo(unsigned uid, bool enabled)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnUserEnableVideo(uid, enabled); });
}

void CAGEngineEventHandler::OnApiCallExecuted(const char* api, int error)
{
    Deliver([&](AvCallEngineCallback* c) { c->OnApiCallExecuted(api, error); });
}

void CAGEngineEventHandler::OnConnectionLost()
{
    Deliver([&](AvCallEngineCallback* c) { c->OnConnectionLost(); });
}

}  // namespace velqo
