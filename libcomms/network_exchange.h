#pragma once

// One HTTP exchange over a network access manager of its own, waited for in
// a local event loop on the calling thread. Every exchange has a transfer
// time-out, follows redirects only to http and https when asked to, and ends
// early when transfers are aborted for shutdown.

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

#include <string>

class QHttpMultiPart;

namespace velqo {

struct ExchangeOutcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timed_out = false;
    int status = 0;  // HTTP status, 0 when none arrived
    QByteArray body;
};

enum class Redirects { kRefuse, kFollow };

class NetworkExchange {
public:
    // Time-out of every transfer without progress; 30000 ms unless set.
    static void SetTransferTimeout(int milliseconds);
    static int TransferTimeout();

    // Shutdown: while set, running exchanges end at once and new ones fail.
    static void SetAborting(bool aborting);
    static bool Aborting();

    // The URL text (UTF-8, tolerant parsing) when it is an http or https URL;
    // an invalid URL otherwise.
    static QUrl HttpUrl(const std::string& text);

    static ExchangeOutcome Get(const QUrl& url, Redirects redirects, bool bypass_cache = false);
    static ExchangeOutcome PostJson(const QUrl& url, const QByteArray& body);
    // Takes the multipart body over.
    static ExchangeOutcome PostMultipart(const QUrl& url, QHttpMultiPart* parts);
};

// The body of a finished exchange: what the server sent when there was no
// network error (whatever the status), else the engine's error body (601 for
// an unreachable host, 602 for a time-out, 600 for everything else).
std::string ReadReply(const ExchangeOutcome& outcome);

}  // namespace velqo
