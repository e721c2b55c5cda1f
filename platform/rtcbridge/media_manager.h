#pragma once

#include <string>

class QObject;

namespace velqo::rtcbridge {

class CAgoraObject;

// The media side of rtcbridge: the audio/video channel a window's members
// meet in. Members joining and leaving it reach the message window as
// RtcBridgeEvent 1553 and 1554, on the user-interface thread.
class MediaManager {
public:
    explicit MediaManager(CAgoraObject* agora);

    void set_channel_name(const std::string& channel) { channel_name_ = channel; }
    // The channel key the backend issued: the broker admits the call's
    // connection with it.
    void set_channel_key(const std::string& key) { channel_key_ = key; }
    const std::string& channel_name() const { return channel_name_; }

    void SetMsgHandlerWnd(QObject* window);

    // Joins the set channel as uid; false without a channel name or when the
    // engine refuses.
    bool JoinChannel(unsigned uid);

private:
    CAgoraObject* agora_;
    std::string channel_name_;
    std::string channel_key_;
};

}  // namespace velqo::rtcbridge
