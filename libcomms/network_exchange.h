#pragma once

// One HTTP exchange over the calling thread's network access manager,
// waited for in a local event loop on that thread. Every exchange has an
// idle time-out and an overall deadline, keeps at most ReplyLimit() bytes of
// reply in memory (or hands the body to a sink as it arrives), follows
// redirects only to http and https when asked to, and ends early when
// transfers are aborted for shutdown.

#include "libbedrock/reply_watch.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <string>

class QHttpMultiPart;

namespace velqo {

struct ExchangeOutcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timed_out = false;
    int status = 0;  // HTTP status, 0 when none arrived
    QByteArray body;
    bool sink_failed = false;  // the body sink refused a piece
};

enum class Redirects { kRefuse, kFollow };

// Takes each piece of a body as it arrives, with the status of the answer it
// belongs to; false ends the exchange.
using BodySink = std::function<bool(int status, const QByteArray& piece)>;

class NetworkExchange {
public:
    // Time-out of every transfer without progress; 30000 ms unless set.
    static void SetTransferTimeout(int milliseconds);
    static int TransferTimeout();

    // The longest reply body kept in memory; 64 MiB unless set. A longer
    // one fails the exchange.
    static void SetReplyLimit(qint64 bytes);
    static qint64 ReplyLimit();

    // Overall deadline of a GET or JSON POST; two minutes unless set.
    static void SetApiDeadline(const TransferDeadline& deadline);
    static TransferDeadline ApiDeadline();
    // Overall deadline of an upload or a download; two minutes plus a
    // second for every 4 KiB moved unless set.
    static void SetFileDeadline(const TransferDeadline& deadline);
    static TransferDeadline FileDeadline();

    // Shutdown: while set, running exchanges end at once and new ones fail.
    // Exchanges that ran when it was set stay aborted after it is cleared.
    static void SetAborting(bool aborting);
    static bool Aborting();
    // Changes each time aborting is set.
    static std::uint64_t AbortEpoch();
    // True while aborting, or when aborting was set since epoch was read.
    static bool AbortedSince(std::uint64_t epoch);

    // The URL text (UTF-8, tolerant parsing) when it is an http or https URL;
    // an invalid URL otherwise.
    static QUrl HttpUrl(const std::string& text);

    static ExchangeOutcome Get(const QUrl& url, Redirects redirects);
    // A GET that bypasses caches, whose body goes to sink instead of memory.
    static ExchangeOutcome Download(const QUrl& url, Redirects redirects, const BodySink& sink);
    static ExchangeOutcome PostJson(const QUrl& url, const QByteArray& body);
    // Takes the multipart body over.
    static ExchangeOutcome PostMultipart(const QUrl& url, QHttpMultiPart* parts);
};

// The body of a finished exchange: what the server sent when there was no
// network error (whatever the status), else the engine's error body (601 for
// a host that cannot be found, 602 for a time-out, 600 for everything else).
std::string ReadReply(const ExchangeOutcome& outcome);

}  // namespace velqo
