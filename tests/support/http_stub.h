#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>

namespace velqo::test {

// What the stub answers to one request.
struct HttpReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delay_ms = 0;        // wait this long before answering
    bool chunked = false;    // send the body with chunked transfer coding
    int chunk_pause_ms = 0;  // chunked: send each chunk this long after the one before
    QByteArray redirect_to;  // answer 302 with this Location (status 200 only)
};

struct MultipartPart {
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
    QByteArray Disposition() const { return headers.value("content-disposition"); }
};

struct CapturedRequest {
    QByteArray method;
    QByteArray path;                       // without the query
    QByteArray query;                      // without the "?"
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
    // The parts of a multipart body, in the order sent; empty for other bodies.
    QList<MultipartPart> Parts() const;
};

class HttpStubServer;
class ServerThread;

// What the stub does with a connection it answered with keep-alive.
enum class KeptAlive {
    kServe,            // answers further requests on it
    kCloseWhenIdle,    // closes it just after each answer (an idle time-out)
    kDropNextRequest,  // closes it, unanswered, when the next request arrives
};

// Header lines ("Name: value") of a request or a multipart part, keyed by
// lower-case name.
QMap<QByteArray, QByteArray> ParseHttpHeaders(const QByteArray& block);

// A scriptable HTTP/1.1 server on 127.0.0.1, serving from a thread of its
// own so that blocking clients on the test thread are answered too.
class HttpStub {
public:
    HttpStub();
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    quint16 Port() const;
    QString Url(const QString& path) const;

    // Answers requests for path (query ignored); the last call for a path wins.
    void On(const QByteArray& path, const HttpReply& reply);
    // Answers only requests with this method for path, ahead of On(path).
    // A HEAD request gets the head of its reply without the body.
    void On(const QByteArray& method, const QByteArray& path, const HttpReply& reply);
    // Answers paths without a reply of their own (404 with an empty body by default).
    void SetDefault(const HttpReply& reply);

    QList<CapturedRequest> Requests() const;
    // Forgets the captured requests (long runs with large bodies).
    void ClearRequests();
    // Waits, processing the caller's events, until count requests arrived.
    bool WaitForRequests(int count, int timeout_ms = 5000) const;

    // Connections accepted so far.
    int Connections() const;
    void SetKeptAlive(KeptAlive mode);

    // Used by the server thread.
    HttpReply ReplyFor(const QByteArray& method, const QByteArray& path) const;
    void Capture(const CapturedRequest& request);
    void CountConnection();
    KeptAlive KeptAliveMode() const;

private:
    mutable QMutex mutex_;
    QMap<QByteArray, HttpReply> replies_;
    QMap<QPair<QByteArray, QByteArray>, HttpReply> method_replies_;
    HttpReply default_reply_;
    QList<CapturedRequest> requests_;
    int connections_ = 0;
    KeptAlive kept_alive_ = KeptAlive::kServe;
    std::unique_ptr<ServerThread> server_;
};

}  // namespace velqo::test
