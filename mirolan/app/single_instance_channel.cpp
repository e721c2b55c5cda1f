/*
 * Carries one word from a new start to the client already listening on a local socket. The sending
 * end blocks with bounded waits and needs no event loop; the listening end is driven by signals.
 * Each accepted connection gets its own collector, which gathers bytes until the peer closes, the
 * time is up or the size limit is reached, and then passes the first word on through WordReceived.
 */
#include "mirolan/app/single_instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace velqo {

namespace {

// One incoming connection: collects at most kMaxMessageBytes until the peer
// closes or the read wait ends, then reports the word once and goes.
class IncomingMessage : public QObject {
public:
    IncomingMessage(QLocalSocket* socket, int read_ms, std::function<void(const QString&)> done,
                    QObject* parent)
        : QObject(parent), socket_(socket), done_(std::move(done))
    {
        // The server owns its pending sockets; taking this one over keeps it alive when Close
        // deletes the server.
        socket_->setParent(this);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &IncomingMessage::Finish);
        connect(socket_, &QLocalSocket::readyRead, this, &IncomingMessage::Read);
        connect(socket_, &QLocalSocket::disconnected, this, &IncomingMessage::Finish);
        timer_.start(read_ms);
        // Bytes that came before the signals were connected announce themselves no more, so they
        // are fetched here; likewise a peer that has already gone is finished at once.
        Read();
        if (socket_->state() != QLocalSocket::ConnectedState)
            Finish();
    }

private:
    void Read()
    {
        const qint64 room = SingleInstanceChannel::kMaxMessageBytes - bytes_.size();
        if (room > 0)
            bytes_.append(socket_->read(room));
        if (bytes_.size() >= SingleInstanceChannel::kMaxMessageBytes)
            Finish();
    }
    void Finish()
    {
        if (finished_)
            return;
        // Set before the last Read, which calls Finish again when the bytes reach the limit.
        finished_ = true;
        timer_.stop();
        Read();
        socket_->disconnect(this);
        socket_->abort();
        done_(SingleInstanceChannel::FirstWord(bytes_));
        // Finish can run inside the constructor or a signal of the socket, so deletion waits for
        // the event loop.
        deleteLater();
    }

    QLocalSocket* socket_;
    std::function<void(const QString&)> done_;
    QTimer timer_;
    QByteArray bytes_;
    bool finished_ = false;
};

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(QObject* parent) : QObject(parent) {}

SingleInstanceChannel::~SingleInstanceChannel()
{
    Close();
}

QString SingleInstanceChannel::HandOverText(const QStringList& arguments)
{
    return arguments.size() > 1 ? arguments.last() : QString();
}

QString SingleInstanceChannel::FirstWord(const QByteArray& bytes)
{
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    // Leading blanks are skipped: "  one two" gives "one", and empty or blank input gives an empty
    // word.
    return QString::fromLocal8Bit(bytes).split(kSpace, Qt::SkipEmptyParts).value(0);
}

bool SingleInstanceChannel::Notify(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    if (!socket.waitForConnected(timing_.connect_ms))
        return false;
    socket.write(text.toLocal8Bit());
    socket.flush();
    socket.waitForBytesWritten(timing_.write_ms);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstanceChannel::Listen(const QString& path)
{
    Close();
    if (path.isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceChannel::NewLocalConnection);
    if (server_->listen(path))
        return true;
    // Only an address in use can come from a leftover socket file; other errors would not go away
    // by removing it.
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

void SingleInstanceChannel::Close()
{
    if (!server_)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

bool SingleInstanceChannel::IsListening() const
{
    return server_ && server_->isListening();
}

void SingleInstanceChannel::NewLocalConnection()
{
    // Checked again on each pass, because a collector can report its word while being constructed
    // and a receiver of WordReceived may close the channel.
    while (QLocalSocket* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        // Reports once and deletes itself; goes with the channel at the latest.
        new IncomingMessage(
            socket, timing_.read_ms, [this](const QString& word) { emit WordReceived(word); }, this);
    }
}

}  // namespace velqo
