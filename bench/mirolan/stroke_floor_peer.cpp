// The stroke benchmark's floor, one process per side: what any program must
// do to show a peer's stroke, with nothing of ours in it.
//   stroke_floor_peer send <port> <account> <key> <topic> [<echo filter>]
//     reads "x y w h" lines on standard input on its Qt thread, publishes
//     each as a message of the stroke's size (QoS 1, MQTT 5, as the client
//     does) and answers "released <ns>" with the moment before the publish.
//     With an echo filter it also receives its own messages back on a
//     second connection, as a lesson member does, and hands each to its Qt
//     thread, which reads the rectangle and paints nothing.
//   stroke_floor_peer receive <port> <account> <key> <filter>
//     subscribes, hands each message from libmosquitto's thread to its Qt
//     window thread, which repaints the rectangle the message names, and
//     writes "painted <ns>" after each paint of its window.
//   draw-send and draw-receive: the same with the stroke itself drawn, as
//   any whiteboard must: the drag's nine points across the rectangle, in a
//   3-pixel round pen, antialiased, on a transparent layer over a white
//   page, by the receiver once it has the message and by the sender (a
//   shown window too) right after the publish; each window paints the
//   stroke's rectangle of its page and layer.
// Both write "ready" once they can be used. Times: the monotonic clock.
#include "platform/sigsdk/client_ids.h"

#include <mosquitto.h>

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// About the size of a short drag's stroke message.
constexpr int kPayloadSize = 600;

long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Say(const char* format, long long value = 0)
{
    std::printf(format, value);
    std::fflush(stdout);
}

// The broker takes an account's connections only under its own ids: the
// floor's three take channel slots the lesson's clients leave free.
mosquitto* Connect(const char* account, const char* key, int slot, void* self)
{
    const std::string id = velqo::sigsdk::ClientIds::Channel(account, slot);
    mosquitto* client = mosquitto_new(id.c_str(), true, self);
    if (!client)
        return nullptr;
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(client, account, key);
    return client;
}

// Connects and starts the network thread; once connected, subscribes to
// the filter (kept here: libmosquitto's callbacks take no capture, and a
// process subscribes one connection).
bool StartSubscribed(mosquitto* client, const char* port, const std::string& filter)
{
    static std::string subscribed;
    subscribed = filter;
    mosquitto_connect_v5_callback_set(
        client, [](mosquitto* self, void*, int rc, int, const mosquitto_property*) {
            if (rc == 0)
                mosquitto_subscribe_v5(self, nullptr, subscribed.c_str(), 1, 0, nullptr);
        });
    return mosquitto_connect(client, "127.0.0.1", std::atoi(port), 10) == MOSQ_ERR_SUCCESS &&
           mosquitto_loop_start(client) == MOSQ_ERR_SUCCESS;
}

// The points of a drag across the rectangle, as the lesson driver drags:
// the press, then eight moves to its far corner.
QVector<QPoint> DragPoints(const QRect& rect)
{
    const QPoint from = rect.topLeft();
    const QPoint to(rect.x() + rect.width(), rect.y() + rect.height());
    QVector<QPoint> points{from};
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        points.append(from + (to - from) * step / kSteps);
    return points;
}

class Board : public QWidget {
public:
    explicit Board(bool draws) : draws_(draws)
    {
        resize(1000, 700);
        if (draws_) {
            layer_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            layer_.fill(Qt::transparent);
        }
    }

    // On the window thread: the rectangle the message names.
    void Show(const QByteArray& payload)
    {
        const QList<QByteArray> words = payload.left(64).split(' ');
        if (words.size() < 4)
            return;
        last_ = QRect(words[0].toInt(), words[1].toInt(), words[2].toInt(), words[3].toInt());
        if (!draws_)
            return update(last_.adjusted(-2, -2, 2, 2));
        Draw();
        // The far corner is a point of the stroke, and the pen reaches past it.
        update(last_.adjusted(-3, -3, 4, 4));
    }
    void SayPaints(bool say) { say_paints_ = say; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        if (draws_) {
            painter.drawImage(event->rect(), layer_, event->rect());
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::red, 2));
            painter.drawRect(last_);
        }
        painter.end();
        if (say_paints_)
            Say("painted %lld\n", MonotonicNs());
    }

private:
    void Draw()
    {
        const QVector<QPoint> points = DragPoints(last_);
        QPainter painter(&layer_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QBrush(Qt::black), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPoint(points.front());
        painter.drawPolyline(points.constData(), points.size());
    }

    const bool draws_;
    bool say_paints_ = true;
    QImage layer_;
    QRect last_;
};

int Receive(char** argv, bool draws)
{
    Board board(draws);
    board.show();
    mosquitto_lib_init();
    mosquitto* client = Connect(argv[3], argv[4], 1, &board);
    if (!client)
        return 1;
    mosquitto_message_v5_callback_set(
        client, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
            auto* to = static_cast<Board*>(self);
            const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
            QMetaObject::invokeMethod(
                to, [to, payload] { to->Show(payload); }, Qt::QueuedConnection);
        });
    mosquitto_subscribe_v5_callback_set(
        client, [](mosquitto*, void*, int, int, const int*, const mosquitto_property*) { Say("ready\n"); });
    if (!StartSubscribed(client, argv[2], argv[5]))
        return 1;
    const int code = QApplication::exec();
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
    return code;
}

// Ready once the publishing connection is up and, with an echo, the echo's
// subscription too.
std::atomic<int> g_waiting_for{1};

void PartReady()
{
    if (--g_waiting_for == 0)
        Say("ready\n");
}

// The sender's own messages back: the rectangle read on the Qt thread.
int g_echo_words = 0;

mosquitto* StartEcho(char** argv, const std::string& echo_filter)
{
    mosquitto* echo = Connect(argv[3], argv[4], 2, nullptr);
    if (!echo)
        return nullptr;
    mosquitto_message_v5_callback_set(echo, [](mosquitto*, void*, const mosquitto_message* message,
                                               const mosquitto_property*) {
        const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
        QMetaObject::invokeMethod(
            qApp, [payload] { g_echo_words += payload.left(64).split(' ').size(); }, Qt::QueuedConnection);
    });
    mosquitto_subscribe_v5_callback_set(
        echo, [](mosquitto*, void*, int, int, const int*, const mosquitto_property*) { PartReady(); });
    return StartSubscribed(echo, argv[2], echo_filter) ? echo : nullptr;
}

int Send(int argc, char** argv, bool draws)
{
    // The sender's own window, drawn on as the stroke leaves; its paints are
    // not the ones timed.
    std::unique_ptr<Board> board;
    if (draws) {
        board = std::make_unique<Board>(true);
        board->SayPaints(false);
        board->show();
    }
    mosquitto_lib_init();
    mosquitto* echo = nullptr;
    if (argc == 7) {
        ++g_waiting_for;
        if (!(echo = StartEcho(argv, argv[6])))
            return 1;
    }
    mosquitto* client = Connect(argv[3], argv[4], 3, nullptr);
    if (!client)
        return 1;
    mosquitto_connect_v5_callback_set(client, [](mosquitto*, void*, int rc, int, const mosquitto_property*) {
        if (rc == 0)
            PartReady();
    });
    if (mosquitto_connect(client, "127.0.0.1", std::atoi(argv[2]), 10) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS)
        return 1;
    const std::string topic = argv[5];
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray line;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        line.append(buffer, static_cast<int>(got));
        for (int end = line.indexOf('\n'); end >= 0; end = line.indexOf('\n')) {
            QByteArray payload = line.left(end);
            line.remove(0, end + 1);
            payload.append(' ');
            payload = payload.leftJustified(kPayloadSize, 'x');
            const long long released = MonotonicNs();
            mosquitto_publish_v5(client, nullptr, topic.c_str(), payload.size(), payload.constData(), 1,
                                 false, nullptr);
            if (board)
                board->Show(payload);
            Say("released %lld\n", released);
        }
    });
    const int code = QCoreApplication::exec();
    for (mosquitto* connection : {client, echo}) {
        if (!connection)
            continue;
        mosquitto_disconnect(connection);
        mosquitto_loop_stop(connection, false);
        mosquitto_destroy(connection);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        return 2;
    QApplication app(argc, argv);
    const std::string role = argv[1];
    if (role == "receive" || role == "draw-receive")
        return Receive(argv, role == "draw-receive");
    if (role == "send" || role == "draw-send")
        return Send(argc, argv, role == "draw-send");
    return 2;
}
