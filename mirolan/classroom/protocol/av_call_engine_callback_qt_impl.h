#pragma once

#include "mediacall/av_call_engine_callback.h"

#include <QObject>
#include <QString>

namespace velqo {

// The call engine's notifications as Qt signals. The engine calls on its own
// threads; the object belongs to the thread that first asked for it (the
// user-interface thread), so automatic connections queue every signal there
// with its arguments copied.
class AvCallEngineCallbackQtImpl : public QObject, public AvCallEngineCallback {
    Q_OBJECT
public:
    // The one adapter, created on the first call and never destroyed.
    static AvCallEngineCallbackQtImpl* GetInstance();

    void OnJoinChannel(const char* channel, unsigned uid) override;
    void OnRejoinChannel(const char* channel, unsigned uid) override;
    void OnWarning(int warn, const char* msg) override;
    void OnError(int err, const char* msg) override;
    void OnLeaveChannel() override;
    void OnUserJoined(unsigned uid, int elapsed) override;
    void OnUserOffline(unsigned uid, int reason) override;
    void OnUserMuteAudio(unsigned uid, bool muted) override;
    void OnUserMuteVideo(unsigned uid, bool muted) override;
    void OnAudioQuality(unsigned uid, int quality, unsigned short delay, unsigned short lost) override;
    void OnAudioVolumeIndication(unsigned uid, unsigned volume, int total_volume) override;
    void OnAudioDeviceStateChanged(const char* device_id, int device_type, int device_state) override;
    void OnVideoDeviceStateChanged(const char* device_id, int device_type, int device_state) override;
    void onLastmileQuality(int quality) override;
    void OnNetworkQuality(unsigned uid, int tx_quality, int rx_quality) override;
    void OnFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void OnFirstRemoteVideoDecoded(unsigned uid, int width, int height, int elapsed) override;
    void OnFirstRemoteVideoFrame(unsigned uid, int width, int height, int elapsed) override;
    void OnApiCallExecuted(const char* api, int error) override;
    void OnConnectionLost() override;
    void OnUserEnableVideo(unsigned uid, bool enabled) override;

signals:
    void SigJoinChannel(QString channel, uint uid);
    void SigLeaveChannel();
    void SigUserJoined(uint uid, int elapsed);
    void SigUserOffline(uint uid, int reason);
    void SigUserMuteAudio(uint uid, bool muted);
    void SigUserMuteVideo(uint uid, bool muted);
    void SigAudioVolumeIndication(uint uid, uint volume, int totalVolume);
    void SigNetworkQuality(int quality);
    void SigNetworkTestRet(int quality);
    void SigFirstRemoteVideoDecoded(uint uid);
    void SigFirstLocalVideoFrame(int width, int height, int elapsed);
    void SigAudioQuality(uint uid, int quality, ushort delay, ushort lost);
    // An error of the engine (a recording that cannot be written, ...).
    void SigError(int err, QString msg);

private:
    AvCallEngineCallbackQtImpl();
};

}  // namespace velqo
