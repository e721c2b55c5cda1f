/*
 * Turns the call engine's callbacks into Qt signals, console lines or both. Engine texts become
 * QStrings through EngineText before they enter a signal. Volume and last-mile quality results
 * also go by a direct call to DeviceTestEngineEvents, after the signal. The adapter keeps no
 * record of the calls it passes on; what its methods share is the lock around standard output.
 */
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"

#include "mirolan/classroom/protocol/engine_text.h"
#include "mirolan/devicetest/device_test_engine_events.h"

#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

namespace velqo {

namespace {

// One whole line on standard output, never interleaved with another.
void ConsoleLine(const std::string& line)
{
    // One mutex serves every caller, because the template overload below also ends in this
    // function.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // The line end is joined on beforehand, so that text and newline go out in a single write
    // under the lock.
    std::fputs((line + "\n").c_str(), stdout);
    // Standard output is usually block-buffered when it goes to a pipe or file; flushing makes the
    // line appear at once there too.
    std::fflush(stdout);
}

// Joins its arguments in order without separators, so callers put the punctuation into their
// literals: OnWarning with 3 prints a line ending in "=> warn:3".
template <typename... Parts>
void ConsoleLine(const Parts&... parts)
{
    std::ostringstream line;
    (line << ... << parts);
    // A std::string argument selects the non-template overload, which wins over an equally good
    // template; without that overload this call would recurse without end.
    ConsoleLine(line.str());
}

// Streaming a null const char* is undefined behaviour, so a null device id is printed as an empty
// text.
const char* Text(const char* text)
{
    return text ? text : "";
}

}  // namespace

AvCallEngineCallbackQtImpl::AvCallEngineCallbackQtImpl() = default;

AvCallEngineCallbackQtImpl* AvCallEngineCallbackQtImpl::GetInstance()
{
    // Initialisation of a local static runs once even when first calls race. The thread making
    // that first call becomes the object's thread, so a first call from an engine thread would tie
    // queued signals to a thread that may run no event loop.
    static AvCallEngineCallbackQtImpl* const instance = new AvCallEngineCallbackQtImpl();
    return instance;
}

void AvCallEngineCallbackQtImpl::OnJoinChannel(const char* channel, unsigned uid)
{
    emit SigJoinChannel(EngineText(channel), uid);
}

void AvCallEngineCallbackQtImpl::OnRejoinChannel(const char* channel, unsigned uid)
{
    // Uses the same signal as a first join, so a receiver may see it again for a channel it is
    // already in and cannot tell the two apart.
    emit SigJoinChannel(EngineText(channel), uid);
}

void AvCallEngineCallbackQtImpl::OnWarning(int warn, const char* msg)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnWarning => warn:", warn);
}

void AvCallEngineCallbackQtImpl::OnError(int err, const char* msg)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnError => err:", err);
    emit SigError(err, EngineText(msg));
}

void AvCallEngineCallbackQtImpl::OnLeaveChannel()
{
    emit SigLeaveChannel();
}

void AvCallEngineCallbackQtImpl::OnUserJoined(unsigned uid, int elapsed)
{
    emit SigUserJoined(uid, elapsed);
}

void AvCallEngineCallbackQtImpl::OnUserOffline(unsigned uid, int reason)
{
    emit SigUserOffline(uid, reason);
}

void AvCallEngineCallbackQtImpl::OnUserMuteAudio(unsigned uid, bool muted)
{
    emit SigUserMuteAudio(uid, muted);
}

void AvCallEngineCallbackQtImpl::OnUserMuteVideo(unsigned uid, bool muted)
{
    emit SigUserMuteVideo(uid, muted);
}

void AvCallEngineCallbackQtImpl::OnAudioQuality(unsigned uid, int quality, unsigned short delay,
                                                unsigned short lost)
{
    emit SigAudioQuality(uid, quality, delay, lost);
}

void AvCallEngineCallbackQtImpl::OnAudioVolumeIndication(unsigned uid, unsigned volume, int total_volume)
{
    // Receivers on another thread get this queued, while the report that follows is a plain call
    // and runs on the engine's thread.
    emit SigAudioVolumeIndication(uid, volume, total_volume);
    // The device test's microphone meter sits below the classroom and listens there.
    DeviceTestEngineEvents::GetInstance()->ReportAudioVolume(uid, volume, total_volume);
}

void AvCallEngineCallbackQtImpl::OnAudioDeviceStateChanged(const char* device_id, int device_type,
                                                           int device_state)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnAudioDeviceStateChanged => deviceId:", Text(device_id),
                ",deviceType:", device_type, ",deviceState:", device_state);
}

void AvCallEngineCallbackQtImpl::OnVideoDeviceStateChanged(const char* device_id, int device_type,
                                                           int device_state)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnVideoDeviceStateChanged => deviceId:", Text(device_id),
                ",deviceType:", device_type, ",deviceState:", device_state);
}

void AvCallEngineCallbackQtImpl::onLastmileQuality(int quality)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::onLastmileQuality => quality:", quality);
    emit SigNetworkTestRet(quality);
    // The device test's network page sits below the classroom and listens there.
    DeviceTestEngineEvents::GetInstance()->ReportNetworkTest(quality);
}

void AvCallEngineCallbackQtImpl::OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality)
{
    // The client shows what reaches it: the receive quality.
    emit SigNetworkQuality(rx_quality);
}

void AvCallEngineCallbackQtImpl::OnFirstLocalVideoFrame(int width, int height, int elapsed)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnFirstLocalVideoFrame => width:", width, ",height", height);
    emit SigFirstLocalVideoFrame(width, height, elapsed);
}

void AvCallEngineCallbackQtImpl::OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnFirstRemoteVideoDecoded => uid:", uid, ",width:", width,
                ", height", height);
    emit SigFirstRemoteVideoDecoded(uid);
}

void AvCallEngineCallbackQtImpl::OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed)
{
    // Console line without a signal: receivers learn of a remote picture through
    // OnFirstRemoteVideoDecoded.
    ConsoleLine("AvCallEngineCallbackQtImpl::OnFirstRemoteVideoFrame => uid:", uid, ",width:", width,
                ", height", height);
}

void AvCallEngineCallbackQtImpl::OnApiCallExecuted(const char* api, int error) {}

void AvCallEngineCallbackQtImpl::OnConnectionLost()
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnConnectionLost");
}

void AvCallEngineCallbackQtImpl::OnUserEnableVideo(unsigned uid, bool enabled)
{
    ConsoleLine("AvCallEngineCallbackQtImpl::OnUserEnableVideo => uid:", uid, ",enabled:", enabled ? 1 : 0);
}

}  // namespace velqo
