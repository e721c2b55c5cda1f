/*
 * Reads HTTP requests from sockets and writes back the replies scripted in the owning HttpStub.
 * Bytes collect in a buffer per socket until TakeRequest can cut a whole request off the front;
 * the request is then captured, matched to a reply and passed through Answer to Send. A count of
 * answered requests per socket lets the keep-alive modes treat a reused connection differently
 * from a new one. Delayed and paused output runs on timers, so one slow reply does not hold up
 * other connections.
 */
#include "tests/support/http_stub_server.h"

#include "tests/support/http_stub.h"

#include <QByteArrayList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace velqo::test {

namespace {

QByteArray ReasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 405:
            return "Method Not Allowed";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Decodes a chunked body at the front of data; false while incomplete.
bool TakeChunked(QByteArray& data, QByteArray& body)
{
    int at = 0;
    QByteArray decoded;
    for (;;) {
        const int line_end = data.indexOf("\r\n", at);
        if (line_end < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and anything after a semicolon is ignored: "1a;x=y" gives 26.
        const int size = data.mid(at, line_end - at).split(';').first().trimmed().toInt(&ok, 16);
        if (!ok)
            return false;
        at = line_end + 2;
        if (size == 0) {
            const int trailer_end = data.indexOf("\r\n", at);
            if (trailer_end < 0)
                return false;
            // data changes only here, once the whole body is in. After a false return the caller
            // still has all the bytes and decodes again from the start when more arrive.
            data.remove(0, trailer_end + 2);
            body = decoded;
            return true;
        }
        // The 2 is the CRLF that follows the chunk's bytes.
        if (data.size() < at + size + 2)
            return false;
        decoded.append(data.mid(at, size));
        at += size + 2;
    }
}

}  // namespace

HttpStubServer::HttpStubServer(HttpStub& owner) : owner_(owner)
{
    connect(this, &QTcpServer::newConnection, this, &HttpStubServer::OnNewConnection);
}

void HttpStubServer::OnNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        socket->setParent(this);
        owner_.CountConnection();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Both tables are keyed by the socket's address, so the entries must go before the socket
        // does; a later socket could get the same address. deleteLater is needed because the
        // socket is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            answered_.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpStubServer::OnReadyRead(QTcpSocket* socket)
{
    buffers_[socket].append(socket->readAll());
    // An answer may close the socket, which drops its buffer: look it up anew.
    CapturedRequest request;
    // Loops because one read may bring several requests; an incomplete one stays in the buffer for
    // the next readyRead.
    while (buffers_.contains(socket) && TakeRequest(buffers_[socket], request)) {
        // The first request on a connection has a count of 0 and is answered even in
        // kDropNextRequest. A dropped request is not captured.
        if (answered_.value(socket) > 0 && owner_.KeptAliveMode() == KeptAlive::kDropNextRequest) {
            // As a server whose idle time-out struck just as the request came.
            buffers_.remove(socket);
            answered_.remove(socket);
            socket->abort();
            return;
        }
        // Captured before it is answered, so a client that has its reply can count on finding the
        // request in Requests().
        owner_.Capture(request);
        ++answered_[socket];
        // HTTP/1.1 connections persist unless the client asks for close.
        const bool keep_alive = request.headers.value("connection").toLower() != "close";
        Answer(socket, owner_.ReplyFor(request.method, request.path), keep_alive, request.method == "HEAD");
    }
}

bool HttpStubServer::TakeRequest(QByteArray& buffer, CapturedRequest& request)
{
    const int head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0)
        return false;
    const QByteArray head = buffer.left(head_end);
    const int line_end = head.indexOf("\r\n");
    // "GET /a?x=1 HTTP/1.1" gives method GET, path /a and query x=1. value() yields an empty array
    // where a field is absent.
    const QList<QByteArray> request_line = head.left(line_end < 0 ? head.size() : line_end).split(' ');
    CapturedRequest parsed;
    parsed.method = request_line.value(0);
    const QByteArray target = request_line.value(1);
    const int question = target.indexOf('?');
    parsed.path = question < 0 ? target : target.left(question);
    parsed.query = question < 0 ? QByteArray() : target.mid(question + 1);
    parsed.headers = ParseHttpHeaders(head.mid(line_end + 2));
    const int body_start = head_end + 4;
    if (parsed.headers.value("transfer-encoding").toLower() == "chunked") {
        // Decodes a copy, so that buffer keeps the head as well if the body is still incomplete.
        QByteArray rest = buffer.mid(body_start);
        if (!TakeChunked(rest, parsed.body))
            return false;
        buffer = rest;
    } else {
        // Large uploads arrive in many reads: copy nothing until all is there.
        const qint64 length = parsed.headers.value("content-length").toLongLong();
        // Without a Content-Length the length is 0 and the request is complete with its head. With
        // a 200-byte head, blank line included, and a length of 1000, this waits for 1200 bytes;
        // what lies beyond them stays for the next request.
        if (buffer.size() - body_start < length)
            return false;
        parsed.body = buffer.mid(body_start, static_cast<int>(length));
        buffer.remove(0, body_start + static_cast<int>(length));
    }
    request = parsed;
    return true;
}

void HttpStubServer::Answer(QTcpSocket* socket, const HttpReply& reply, bool keep_alive, bool head_only)
{
    int status = reply.status;
    QByteArray head;
    // Only the default status turns into 302. An explicit 301 stays as it is and still gets the
    // Location line below.
    if (!reply.redirect_to.isEmpty() && status == 200)
        status = 302;
    head += "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
    if (!reply.redirect_to.isEmpty())
        head += "Location: " + reply.redirect_to + "\r\n";
    for (const auto& header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    QList<QByteArray> pieces;
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        pieces.append(head);
        constexpr int kChunk = 7;  // small, so clients see several chunks
        // A 100-byte body makes 14 chunks of 7 bytes and one of 2.
        for (int at = 0; at < reply.body.size() && !head_only; at += kChunk) {
            const QByteArray piece = reply.body.mid(at, kChunk);
            pieces.append(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        if (!head_only)
            pieces.append("0\r\n\r\n");
    } else {
        // A HEAD reply also states the length of the body it leaves out.
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        pieces.append(head_only ? head : head + reply.body);
    }
    // Without a pause everything goes out in one write. With one, the head is a piece of its own
    // and each chunk follows as another.
    if (reply.chunk_pause_ms <= 0)
        pieces = {pieces.join()};
    // In kCloseWhenIdle the head above may still say keep-alive; the client learns otherwise only
    // when the connection closes.
    const bool stay_open = keep_alive && owner_.KeptAliveMode() != KeptAlive::kCloseWhenIdle;
    Send(socket, pieces, reply.delay_ms, reply.chunk_pause_ms, stay_open);
}

void HttpStubServer::Send(QTcpSocket* socket, QList<QByteArray> pieces, int delay_ms, int pause_ms,
                          bool keep_alive)
{
    // The socket may be deleted while a timer is pending. The pointer then turns null and the
    // remaining pieces are dropped.
    QPointer<QTcpSocket> target(socket);
    auto send = [this, target, pieces, pause_ms, keep_alive] {
        if (!target)
            return;
        target->write(pieces.first());
        target->flush();
        // Passes on the rest with the pause as its delay, so delay_ms applies to the first piece
        // alone.
        if (pieces.size() > 1)
            Send(target, pieces.mid(1), pause_ms, pause_ms, keep_alive);
        else if (!keep_alive)
            target->disconnectFromHost();
    };
    if (delay_ms > 0)
        QTimer::singleShot(delay_ms, this, send);
    else
        send();
}

}  // namespace velqo::test
