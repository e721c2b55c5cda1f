/*
 * Holds the script and the record of a stub server: the test thread sets replies and reads
 * requests, while the serving thread asks ReplyFor what to send and reports through Capture and
 * CountConnection. One mutex guards what both sides share, and the readers return copies, so a
 * test can inspect a result while more requests arrive. Multipart bodies are split later, on such
 * a copy, when a test calls Parts.
 */
#include "tests/support/http_stub.h"

#include "tests/support/http_stub_server.h"
#include "tests/support/server_thread.h"
#include "tests/support/wait_until.h"

#include <QMutexLocker>

namespace velqo::test {

namespace {

QByteArray BoundaryOf(const QByteArray& content_type)
{
    const QByteArray key = "boundary=";
    const int at = content_type.indexOf(key);
    if (at < 0)
        return QByteArray();
    QByteArray boundary = content_type.mid(at + key.size());
    const int end = boundary.indexOf(';');
    if (end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    // A quoted boundary loses its quotes: boundary="a b"; x=1 is first cut to "a b" with them,
    // then becomes a b.
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

}  // namespace

QMap<QByteArray, QByteArray> ParseHttpHeaders(const QByteArray& block)
{
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray& line : block.split('\n')) {
        const int colon = line.indexOf(':');
        // Lines with no colon, or with nothing before it, are skipped. Splitting at '\n' leaves a
        // '\r' that trimmed() removes, and a repeated name keeps its last value.
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

QList<MultipartPart> CapturedRequest::Parts() const
{
    QList<MultipartPart> parts;
    const QByteArray boundary = BoundaryOf(headers.value("content-type"));
    if (!headers.value("content-type").startsWith("multipart/") || boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    int at = body.indexOf(delimiter);
    while (at >= 0) {
        const int start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        // The CRLF before a delimiter belongs to the delimiter, so it stays out of the part's
        // body. A part with no delimiter after it is dropped.
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray raw = body.mid(start + 2, next - start - 2);  // skip CRLF after delimiter
        const int split = raw.indexOf("\r\n\r\n");
        MultipartPart part;
        part.headers = ParseHttpHeaders(split < 0 ? raw : raw.left(split));
        part.body = split < 0 ? QByteArray() : raw.mid(split + 4);
        parts.append(part);
        // Steps over that CRLF, so at stands on the dashes of the next delimiter, as on entry to
        // the loop.
        at = next + 2;
    }
    return parts;
}

HttpStub::HttpStub()
{
    // Set before the server starts, since from then on ReplyFor may read it from the other thread.
    default_reply_.status = 404;
    server_ = std::make_unique<ServerThread>(new HttpStubServer(*this));
}

// Defined here because unique_ptr needs the complete ServerThread to delete it. server_ is the
// last member, so it goes first, while the mutex and maps it uses still exist.
HttpStub::~HttpStub() = default;

quint16 HttpStub::Port() const
{
    return server_->Port();
}

QString HttpStub::Url(const QString& path) const
{
    // The path goes in last, so escapes in it such as %20 are not taken for place markers by a
    // later arg().
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void HttpStub::On(const QByteArray& path, const HttpReply& reply)
{
    QMutexLocker lock(&mutex_);
    replies_.insert(path, reply);
}

void HttpStub::SetDefault(const HttpReply& reply)
{
    QMutexLocker lock(&mutex_);
    default_reply_ = reply;
}

QList<CapturedRequest> HttpStub::Requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

void HttpStub::ClearRequests()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

bool HttpStub::WaitForRequests(int count, int timeout_ms) const
{
    // Each check locks and unlocks within Requests(), so the server thread can capture between
    // checks.
    return WaitUntil([&] { return Requests().size() >= count; }, timeout_ms);
}

void HttpStub::On(const QByteArray& method, const QByteArray& path, const HttpReply& reply)
{
    QMutexLocker lock(&mutex_);
    method_replies_.insert(qMakePair(method, path), reply);
}

HttpReply HttpStub::ReplyFor(const QByteArray& method, const QByteArray& path) const
{
    QMutexLocker lock(&mutex_);
    const auto by_method = method_replies_.constFind(qMakePair(method, path));
    if (by_method != method_replies_.constEnd())
        return *by_method;
    return replies_.value(path, default_reply_);
}

void HttpStub::Capture(const CapturedRequest& request)
{
    QMutexLocker lock(&mutex_);
    requests_.append(request);
}

int HttpStub::Connections() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

void HttpStub::SetKeptAlive(KeptAlive mode)
{
    QMutexLocker lock(&mutex_);
    kept_alive_ = mode;
}

void HttpStub::CountConnection()
{
    QMutexLocker lock(&mutex_);
    ++connections_;
}

KeptAlive HttpStub::KeptAliveMode() const
{
    QMutexLocker lock(&mutex_);
    return kept_alive_;
}

}  // namespace velqo::test
