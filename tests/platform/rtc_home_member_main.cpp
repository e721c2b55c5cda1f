// A call member at home, for the tests between networks: joins with its
// media over links (ICE, DTLS-SRTP) through a broker over TLS, shows the
// peer's video in a window and reports, twice a second, a line
//   "status frames=<n> pixel=#rrggbb heard=<0-255> target=<b/s> sent=<b/s>"
// (the peer's decoded frames, the window's pixel where the cyan bar of the
// test camera's colour bars falls, the peer's loudest volume since the last
// line, and the own video's encoder target and sent rate), and a line for
// each arrival, departure and change of its broker connection. Ends when
// its standard input closes.
#include "platform/rtcsdk/device_catalog.h"
#include "platform/rtcsdk/rtc_broker_address.h"
#include "platform/rtcsdk/rtc_engine.h"
#include "platform/rtcsdk/rtc_event_handler.h"
#include "platform/rtcsdk/rtc_interfaces.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

using namespace velqo;

// Turns engine callbacks into output lines and keeps the peer's loudest volume between two status
// lines. Say locks and heard_ is atomic, so callbacks may arrive on another thread than the status
// timer's.
class Events : public rtcsdk::IRtcEngineEventHandler {
public:
    explicit Events(unsigned peer) : peer_(peer) {}

    void OnJoinChannelSuccess(const char*, unsigned uid, int) override
    {
        Say("joined " + std::to_string(uid));
    }
    void OnRejoinChannelSuccess(const char*, unsigned uid, int) override
    {
        Say("rejoined " + std::to_string(uid));
    }
    void OnUserJoined(unsigned uid, int) override { Say("user-joined " + std::to_string(uid)); }
    void OnUserOffline(unsigned uid, int reason) override
    {
        Say("user-offline " + std::to_string(uid) + " " + std::to_string(reason));
    }
    void OnConnectionInterrupted() override { Say("connection-interrupted"); }
    void OnConnectionLost() override { Say("connection-lost"); }
    void OnError(int err, const char* message) override
    {
        // The message may be null, and adding a null pointer to a std::string is undefined.
        Say("error " + std::to_string(err) + " " + (message ? message : ""));
    }
    void OnWarning(int warn, const char* message) override
    {
        Say("warning " + std::to_string(warn) + " " + (message ? message : ""));
    }
    // Other speakers in the report are passed over. Volumes of 40, 90 and 60 for the peer between
    // two status lines leave 90.
    void OnAudioVolumeIndication(const rtcsdk::AudioVolumeInfo* speakers, unsigned count, int) override
    {
        for (unsigned i = 0; i < count; ++i)
            if (speakers[i].uid == peer_)
                heard_ = std::max(heard_.load(), speakers[i].volume);
    }
    // Reads and clears in one step, so a volume stored between a separate read and reset cannot
    // get lost.
    unsigned TakeHeard() { return heard_.exchange(0); }

    // Static, so that the status timer and the callbacks share one lock and lines never mix.
    static void Say(const std::string& line)
    {
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("%s\n", line.c_str());
        // Output to a pipe is buffered in blocks; without the flush a waiting reader would see the
        // lines late.
        std::fflush(stdout);
    }

private:
    const unsigned peer_;
    std::atomic<unsigned> heard_{0};
};

// Seven equal bars put the middle of the third at 2.5/7, which is 5/14 of the width. An image of
// 320 by 180 is read at x = 1600 / 14 = 114 and y = 60. Taking the size from the grabbed image,
// not the widget, keeps the spot right on a scaled screen. The name has the form "#rrggbb".
QString PixelOf(QWidget& window)
{
    const QImage shown = window.grab().toImage();
    return shown.pixelColor(shown.width() * 5 / 14, shown.height() / 3).name();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"broker", "host:port over TLS", "address"},
                       {"ca", "the broker's CA file", "file"},
                       {"ice", "as MIROLAN_RTC_ICE", "servers"},
                       {"channel", "the call", "name"},
                       {"uid", "own uid", "uid"},
                       {"key", "the call key", "key"},
                       {"peer", "the other member", "uid"},
                       {"interval", "the quality interval in ms", "ms", "1000"},
                       {"log", "the engine's log file", "file"},
                       {"video", "send the test camera's colour bars"}});
    // On an unknown option process() prints the error and ends the program itself, so only the
    // values are checked below.
    parser.process(application);
    RtcBrokerAddress broker;
    RtcIceServers ice;
    // Malformed addresses end with 2, a failing engine or join with 1, which lets the caller tell
    // them apart.
    if (!ParseRtcBrokerAddress(parser.value("broker").toStdString(), &broker) ||
        !ParseRtcIceServers(parser.value("ice").toStdString(), &ice)) {
        std::fprintf(stderr, "a broker host:port and ICE servers are needed\n");
        return 2;
    }
    // The catalogue is one shared instance, so it is set to the test devices before the engine is
    // made.
    rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    const unsigned peer = parser.value("peer").toUInt();
    // The engine gets a pointer to this object, so it has to stay alive until the engine is
    // released at the end of main.
    Events events(peer);
    rtcsdk::RtcEngineContext context;
    context.event_handler = &events;
    context.app_id = "0123456789abcdef0123456789abcdef";
    context.broker_host = broker.host;
    context.broker_port = broker.port;
    context.broker_tls_ca_file = parser.value("ca").toStdString();
    context.quality_interval = std::chrono::milliseconds(parser.value("interval").toInt());
    context.media_links = true;
    context.stun_server = ice.stun;
    context.turn_servers = ice.turn;
    context.relay_only = ice.relay_only;
    rtcsdk::RtcEngine* engine = rtcsdk::CreateRtcEngine();
    if (engine->Initialize(context) != 0)
        return 1;
    void* result = nullptr;
    engine->QueryInterface(rtcsdk::kParameterEngineId, &result);
    auto* parameters = static_cast<rtcsdk::RtcParameters*>(result);
    if (parser.isSet("log"))
        parameters->SetString("rtc.log_file", parser.value("log").toUtf8().constData());
    // These reports feed OnAudioVolumeIndication; without them "heard" would stay at 0.
    parameters->SetObject("che.audio.volume_indication", R"({"interval":200,"smooth":3})");
    if (parser.isSet("video"))
        engine->EnableVideo();

    QWidget window;
    window.resize(320, 180);
    window.show();
    rtcsdk::VideoCanvas canvas;
    // winId() makes the native window if there is none yet, so the handle is valid here.
    canvas.view = reinterpret_cast<void*>(window.winId());
    canvas.render_mode = rtcsdk::kRenderFit;
    canvas.uid = peer;
    // Set before joining, so the peer's first frame already has a window to go to.
    engine->SetupRemoteVideo(canvas);
    // Kept in a named string because JoinChannel takes a bare pointer. The channel's temporary
    // byte array lives until the end of the full call expression, which is long enough.
    const std::string key = parser.value("key").toStdString();
    if (engine->JoinChannel(key.c_str(), parser.value("channel").toUtf8().constData(), nullptr,
                            parser.value("uid").toUInt()) != 0)
        return 1;

    QTimer status;
    QObject::connect(&status, &QTimer::timeout, [&] {
        // TakeHeard resets the maximum, so each line covers just the half second or so since the
        // line before.
        Events::Say("status frames=" + std::to_string(engine->VideoFramesOf(peer)) + " pixel=" +
                    PixelOf(window).toStdString() + " heard=" + std::to_string(events.TakeHeard()) +
                    " target=" + std::to_string(engine->VideoTargetBitrate()) +
                    " sent=" + std::to_string(engine->VideoSentBitrate()));
    });
    status.start(500);
    // The notifier fires for data and also when the other end closes. Data has to be read even
    // though it is thrown away, or the notifier would fire again at once; a result of 0 (closed)
    // or below (error) ends the event loop.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
            application.quit();
    });
    application.exec();
    // Once exec() has returned the timer no longer ticks, so the status lambda cannot use the
    // engine after its release. The parameters came from the engine and are given back first.
    parameters->Release();
    engine->Release(true);
    return 0;
}
