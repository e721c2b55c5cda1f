#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"
#include "tests/support/rtc_event_recorder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace velqo::test {

constexpr char kTestAppId[] = "0123456789abcdef0123456789abcdef";

// Only the test devices, whatever the machine has.
inline void UseTestDevicesOnly()
{
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
}

struct EngineDeleter {
    void operator()(rtcsdk::RtcEngine* engine) const { engine->Release(true); }
};
using EnginePtr = std::unique_ptr<rtcsdk::RtcEngine, EngineDeleter>;

// An initialised engine with short timings, reporting to events.
inline EnginePtr MakeEngine(RtcEventRecorder* events, int broker_port = 1,
                            const std::function<void(rtcsdk::RtcEngineContext&)>& adjust = nullptr)
{
    EnginePtr engine(rtcsdk::CreateRtcEngine());
    rtcsdk::RtcEngineContext context;
    context.event_handler = events;
    context.app_id = kTestAppId;
    context.broker_port = broker_port;
    context.quality_interval = std::chrono::milliseconds(100);
    context.join_timeout = std::chrono::milliseconds(5000);
    if (adjust)
        adjust(context);
    engine->Initialize(context);
    return engine;
}

template <typename Interface>
Interface* Query(rtcsdk::RtcEngine& engine, int id)
{
    void* result = nullptr;
    engine.QueryInterface(id, &result);
    return static_cast<Interface*>(result);
}

// Seconds of sound in an audio file, decoded by GStreamer; -1 when it does
// not decode.
inline double DecodedSeconds(const QString& path)
{
    const QString raw = path + QStringLiteral(".raw");
    QProcess decoder;
    decoder.start(
        QStringLiteral("gst-launch-1.0"),
        QStringList{QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + path,
                    QStringLiteral("!"), QStringLiteral("decodebin"), QStringLiteral("!"),
                    QStringLiteral("audioconvert"), QStringLiteral("!"), QStringLiteral("audioresample"),
                    QStringLiteral("!"), QStringLiteral("audio/x-raw,format=S16LE,channels=1,rate=48000"),
                    QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + raw});
    if (!decoder.waitForFinished(20000) || decoder.exitCode() != 0)
        return -1;
    return QFileInfo(raw).size() / (2.0 * 48000);
}

}  // namespace velqo::test
