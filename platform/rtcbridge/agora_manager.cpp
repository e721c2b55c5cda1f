/*
 * Builds the engine object and device manager for both uses, and the signalling and media managers
 * only when a factory is given. Start runs from the event loop after the constructor has returned:
 * signalling logs in first, then the media channel is joined under the signalling manager's uid.
 */
#include "platform/rtcbridge/agora_manager.h"

#include "platform/rtcbridge/agora_object.h"
#include "platform/rtcbridge/device_manager.h"
#include "platform/rtcbridge/media_manager.h"
#include "platform/rtcbridge/signaling_manager.h"

#include <QObject>
#include <QTimer>

namespace velqo::rtcbridge {

AgoraManager::AgoraManager(SignalingCallbackFactory* factory, RtcBridgeSettings settings)
    : agora_(std::make_unique<CAgoraObject>(settings)),
      devices_(std::make_unique<DeviceManager>(agora_.get(), settings)),
      context_(std::make_unique<QObject>())
{
    if (!factory)
        return;
    SignalingCallback* callback = factory->CreateInstance();
    signaling_ = std::make_unique<SignalingManager>(settings, callback);
    media_ = std::make_unique<MediaManager>(agora_.get());
    // The two refer to each other: the manager took the callback in its constructor, and the link
    // back can only be made once the manager exists.
    if (callback)
        callback->SetSignalingManager(signaling_.get());
    // The window sets the channels and the user after making the manager.
    QTimer::singleShot(0, context_.get(), [this] { Start(); });
}

// Members go in reverse order: context_ first, which cancels a pending Start(), and agora_ last,
// because devices_ and media_ hold raw pointers to it.
AgoraManager::~AgoraManager() = default;

void AgoraManager::Start()
{
    signaling_->Login();
    media_->JoinChannel(signaling_->uid);
}

rtcsdk::RtcEngine* AgoraManager::GetRtcEngine() const
{
    return agora_->Engine();
}

void AgoraManager::SetMessageHandler(QObject* window)
{
    agora_->SetMessageWindow(window);
}

QObject* AgoraManager::GetMessageHandler() const
{
    return agora_->MessageWindow();
}

QString AgoraManager::NetworkQualityToString(int quality)
{
    switch (quality) {
        case 1:
            return QStringLiteral("网络质量极好");
        case 2:
            return QStringLiteral("网络质量良好");
        case 3:
            return QStringLiteral("网络质量一般");
        case 4:
            return QStringLiteral("网络质量较差");
        case 5:
            return QStringLiteral("网络质量很差");
        case 6:
            return QStringLiteral("网络已断开");
        default:
            return QStringLiteral("网络质量未知");
    }
}

}  // namespace velqo::rtcbridge
