#pragma once

#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_interfaces.h"
#include "tests/support/rtc_event_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// This process's threads.
inline int Threads()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// What an audio file holds, decoded by GStreamer to 48 kHz mono: its
// seconds (-1 when it does not decode), its loudest sample (0 to 1) and
// the seconds of it, in 10 ms pieces, that are silent.
struct DecodedSound {
    double seconds = -1;
    double peak = 0;
    double silent_seconds = 0;
};

inline DecodedSound Decode(const QString& path)
{
    const QString raw = path + QStringLiteral(".raw");
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + path,
                          QStringLiteral("!")};
    // A few frames of ADTS are too few to be recognised: named by the file.
    if (path.endsWith(QLatin1String(".aac")))
        arguments << QStringLiteral("aacparse") << QStringLiteral("!");
    arguments << QStringLiteral("decodebin") << QStringLiteral("!") << QStringLiteral("audioconvert")
              << QStringLiteral("!") << QStringLiteral("audioresample") << QStringLiteral("!")
              << QStringLiteral("audio/x-raw,format=S16LE,channels=1,rate=48000") << QStringLiteral("!")
              << QStringLiteral("filesink") << QStringLiteral("location=") + raw;
    QProcess decoder;
    decoder.start(QStringLiteral("gst-launch-1.0"), arguments);
    DecodedSound sound;
    QFile file(raw);
    if (!decoder.waitForFinished(20000) || decoder.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
        return sound;
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    const int count = bytes.size() / 2;
    constexpr int kPiece = 480;
    for (int start = 0; start < count; start += kPiece) {
        int loudest = 0;
        for (int i = start; i < std::min(count, start + kPiece); ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        sound.peak = std::max(sound.peak, loudest / 32768.0);
        if (loudest < 328)  // below 1 %
            sound.silent_seconds += std::min(kPiece, count - start) / 48000.0;
    }
    sound.seconds = count / 48000.0;
    return sound;
}

}  // namespace velqo::test
