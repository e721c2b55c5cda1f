#include "libcomms/network_exchange.h"

#include "libcomms/error_body.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace velqo {

namespace {

std::atomic<int> g_transfer_timeout{30000};
std::atomic<bool> g_aborting{false};

constexpr int kAbortPollMs = 50;

bool IsHttpScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

using Starter = std::function<QNetworkReply*(QNetworkAccessManager&, const QNetworkRequest&)>;

// Runs one exchange; redirects are followed one by one and only to http(s).
ExchangeOutcome Run(const QUrl& url, Redirects redirects, const Starter& start,
                    QNetworkRequest request = QNetworkRequest())
{
    ExchangeOutcome outcome;
    if (!url.isValid() || !IsHttpScheme(url) || NetworkExchange::Aborting()) {
        outcome.error = QNetworkReply::ProtocolUnknownError;
        return outcome;
    }
    request.setUrl(url);
    request.setTransferTimeout(NetworkExchange::TransferTimeout());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::kFollow ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                         : QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager manager;
    QNetworkReply* reply = start(manager, request);
    bool cancelled_here = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &cancelled_here](const QUrl& to) {
        if (IsHttpScheme(to)) {
            emit reply->redirectAllowed();
        } else {
            cancelled_here = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer abort_poll;
    QObject::connect(&abort_poll, &QTimer::timeout, reply, [reply, &cancelled_here] {
        if (NetworkExchange::Aborting() && !reply->isFinished()) {
            cancelled_here = true;
            reply->abort();
        }
    });
    abort_poll.start(kAbortPollMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    outcome.error = reply->error();
    // The transfer time-out cancels the reply; any cancel not made here is it.
    outcome.timed_out = outcome.error == QNetworkReply::TimeoutError ||
                        (outcome.error == QNetworkReply::OperationCanceledError && !cancelled_here);
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        outcome.body = reply->readAll();
    delete reply;
    return outcome;
}

}  // namespace

void NetworkExchange::SetTransferTimeout(int milliseconds)
{
    g_transfer_timeout = milliseconds > 0 ? milliseconds : 30000;
}

int NetworkExchange::TransferTimeout()
{
    return g_transfer_timeout;
}

void NetworkExchange::SetAborting(bool aborting)
{
    g_aborting = aborting;
}

bool NetworkExchange::Aborting()
{
    return g_aborting;
}

QUrl NetworkExchange::HttpUrl(const std::string& text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<int>(text.size())), QUrl::TolerantMode);
    return url.isValid() && IsHttpScheme(url) ? url : QUrl();
}

ExchangeOutcome NetworkExchange::Get(const QUrl& url, Redirects redirects, bool bypass_cache)
{
    QNetworkRequest request;
    if (bypass_cache)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return Run(
        url, redirects,
        [](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.get(r); }, request);
}

ExchangeOutcome NetworkExchange::PostJson(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return Run(
        url, Redirects::kRefuse,
        [&body](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.post(r, body); },
        request);
}

ExchangeOutcome NetworkExchange::PostMultipart(const QUrl& url, QHttpMultiPart* parts)
{
    std::unique_ptr<QHttpMultiPart> owned(parts);
    return Run(url, Redirects::kRefuse, [&owned](QNetworkAccessManager& manager, const QNetworkRequest& r) {
        QNetworkReply* reply = manager.post(r, owned.get());
        owned.release()->setParent(reply);
        return reply;
    });
}

std::string ReadReply(const ExchangeOutcome& outcome)
{
    switch (outcome.error) {
        case QNetworkReply::NoError:
            return outcome.body.toStdString();
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return ErrorBody(error_code::kNetworkUnavailable, "network is not available");
        default:
            return outcome.timed_out ? ErrorBody(error_code::kRequestTimeout, "request timeout")
                                     : ErrorBody(error_code::kRequestError, "request error");
    }
}

}  // namespace velqo
