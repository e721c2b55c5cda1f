#include "libcomms/network_exchange.h"

#include "libcomms/error_body.h"
#include "libcomms/thread_network.h"

#include "libbedrock/modal_hook.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <atomic>
#include <memory>
#include <mutex>

namespace velqo {

namespace {

std::atomic<int> g_transfer_timeout{30000};
std::atomic<qint64> g_reply_limit{64LL * 1024 * 1024};
std::atomic<bool> g_aborting{false};
std::atomic<std::uint64_t> g_abort_epoch{0};

std::mutex g_deadline_mutex;
TransferDeadline g_api_deadline{120000, 0};
TransferDeadline g_file_deadline{120000, 4096};

// More redirects than this in one exchange is a loop.
constexpr int kMaxRedirects = 10;

constexpr qint64 kReadBufferBytes = 1024 * 1024;

bool IsHttpScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

using Starter = std::function<QNetworkReply*(QNetworkAccessManager&, const QNetworkRequest&)>;

struct Plan {
    Redirects redirects = Redirects::kRefuse;
    TransferDeadline deadline;
    BodySink sink;  // empty: the body is kept in memory up to the reply limit
    // The request cannot be sent twice (a streamed upload): it goes on a
    // connection of its own from the start.
    bool one_shot = false;
};

// The server closed or reset the connection before answering at all: what a
// kept-alive connection that the server dropped while idle gives the next
// exchange (a reset while the request is written shows as an unknown error).
bool ClosedUnanswered(const ExchangeOutcome& outcome)
{
    return (outcome.error == QNetworkReply::RemoteHostClosedError ||
            outcome.error == QNetworkReply::UnknownNetworkError) &&
           outcome.status == 0;
}

// One running exchange: reads the body as it arrives and cuts the reply
// short when it breaks a rule.
class Exchange {
public:
    Exchange(QNetworkReply* reply, const Plan& plan) : reply_(reply), plan_(plan) {}

    ExchangeOutcome Run(std::uint64_t epoch)
    {
        // The network thread waits while this much is unwritten, so a fast
        // server cannot pile a download up in memory faster than the disk
        // takes it. (Replies kept in memory are cut at the reply limit.)
        if (plan_.sink)
            reply_->setReadBufferSize(kReadBufferBytes);
        Watch();
        // The loop first: on a thread not started by Qt it brings the event
        // dispatcher that the watch's timer needs.
        QEventLoop loop;
        ReplyWatch watch(reply_, plan_.deadline, [epoch] { return NetworkExchange::AbortedSince(epoch); });
        QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply_->isFinished()) {
            // Anything may happen in the loop, a lesson's end among it: an
            // object waiting to be deleted waits for the loop too.
            ModalHook::NestedLoop nested;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        Read();
        return Outcome(watch.Ended());
    }

private:
    enum class Cut { kNone, kRedirect, kTooLarge, kSinkFailed };

    void Watch()
    {
        QObject::connect(reply_, &QNetworkReply::redirected, reply_, [this](const QUrl& to) {
            if (IsHttpScheme(to) && ++redirects_ <= kMaxRedirects)
                emit reply_->redirectAllowed();
            else
                Stop(Cut::kRedirect);
        });
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] {
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (!plan_.sink && length.isValid() && length.toLongLong() > NetworkExchange::ReplyLimit())
                Stop(Cut::kTooLarge);
        });
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { Read(); });
    }

    void Read()
    {
        if (cut_ != Cut::kNone || !reply_->isOpen())
            return;
        const QByteArray piece = reply_->readAll();
        if (piece.isEmpty())
            return;
        if (plan_.sink) {
            if (!plan_.sink(Status(), piece))
                Stop(Cut::kSinkFailed);
        } else if (body_.size() + piece.size() > NetworkExchange::ReplyLimit()) {
            body_.clear();
            Stop(Cut::kTooLarge);
        } else {
            body_.append(piece);
        }
    }

    void Stop(Cut cut)
    {
        if (cut_ != Cut::kNone)
            return;
        cut_ = cut;
        reply_->abort();
    }

    int Status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    ExchangeOutcome Outcome(ReplyWatch::End end) const
    {
        ExchangeOutcome outcome;
        outcome.error = reply_->error();
        outcome.status = Status();
        outcome.sink_failed = cut_ == Cut::kSinkFailed;
        // The network layer's own idle time-out cancels the reply too.
        outcome.timed_out = outcome.error == QNetworkReply::TimeoutError ||
                            end == ReplyWatch::End::kDeadline ||
                            (outcome.error == QNetworkReply::OperationCanceledError && cut_ == Cut::kNone &&
                             end == ReplyWatch::End::kNone);
        if (outcome.error == QNetworkReply::NoError && !IsFinal(outcome.status))
            outcome.error = QNetworkReply::ProtocolFailure;
        // An error status keeps the server's body for callers that show it;
        // ReadReply still answers such a reply with the error body.
        if (outcome.error == QNetworkReply::NoError || (cut_ == Cut::kNone && outcome.status >= 400))
            outcome.body = body_;
        return outcome;
    }

    // An answer that ends the exchange: not an interim one, and not a
    // redirect that was to be followed (a redirect loop ends in one).
    bool IsFinal(int status) const
    {
        return status >= 200 && !(plan_.redirects == Redirects::kFollow && IsRedirectStatus(status));
    }

    QNetworkReply* reply_;
    const Plan& plan_;
    QByteArray body_;
    Cut cut_ = Cut::kNone;
    int redirects_ = 0;
};

ExchangeOutcome Run(const QUrl& url, const Plan& plan, const Starter& start,
                    QNetworkRequest request = QNetworkRequest())
{
    const std::uint64_t epoch = NetworkExchange::AbortEpoch();
    if (!url.isValid() || !IsHttpScheme(url) || NetworkExchange::Aborting()) {
        ExchangeOutcome outcome;
        outcome.error = QNetworkReply::ProtocolUnknownError;
        return outcome;
    }
    request.setUrl(url);
    request.setTransferTimeout(NetworkExchange::TransferTimeout());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         plan.redirects == Redirects::kFollow ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                              : QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager* manager = ThreadNetwork::Manager();
    if (manager == nullptr) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }
    if (plan.one_shot)
        manager->clearConnectionCache();
    std::unique_ptr<QNetworkReply> reply(start(*manager, request));
    ExchangeOutcome outcome = Exchange(reply.get(), plan).Run(epoch);
    if (!plan.one_shot && ClosedUnanswered(outcome) && !NetworkExchange::AbortedSince(epoch)) {
        // Sent once more on a fresh connection, as every exchange went before
        // connections were kept: a caller never sees the dropped one.
        manager->clearConnectionCache();
        reply.reset(start(*manager, request));
        outcome = Exchange(reply.get(), plan).Run(epoch);
    }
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

void NetworkExchange::SetReplyLimit(qint64 bytes)
{
    g_reply_limit = bytes > 0 ? bytes : 64LL * 1024 * 1024;
}

qint64 NetworkExchange::ReplyLimit()
{
    return g_reply_limit;
}

void NetworkExchange::SetApiDeadline(const TransferDeadline& deadline)
{
    std::lock_guard<std::mutex> lock(g_deadline_mutex);
    g_api_deadline = deadline;
}

TransferDeadline NetworkExchange::ApiDeadline()
{
    std::lock_guard<std::mutex> lock(g_deadline_mutex);
    return g_api_deadline;
}

void NetworkExchange::SetFileDeadline(const TransferDeadline& deadline)
{
    std::lock_guard<std::mutex> lock(g_deadline_mutex);
    g_file_deadline = deadline;
}

TransferDeadline NetworkExchange::FileDeadline()
{
    std::lock_guard<std::mutex> lock(g_deadline_mutex);
    return g_file_deadline;
}

void NetworkExchange::SetAborting(bool aborting)
{
    // Set before the epoch moves: whoever reads the new epoch sees the flag.
    g_aborting = aborting;
    if (aborting)
        ++g_abort_epoch;
}

bool NetworkExchange::Aborting()
{
    return g_aborting;
}

std::uint64_t NetworkExchange::AbortEpoch()
{
    return g_abort_epoch;
}

bool NetworkExchange::AbortedSince(std::uint64_t epoch)
{
    return g_aborting || g_abort_epoch != epoch;
}

QUrl NetworkExchange::HttpUrl(const std::string& text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<int>(text.size())), QUrl::TolerantMode);
    return url.isValid() && IsHttpScheme(url) ? url : QUrl();
}

ExchangeOutcome NetworkExchange::Get(const QUrl& url, Redirects redirects)
{
    const Plan plan{redirects, ApiDeadline(), BodySink()};
    return Run(url, plan,
               [](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.get(r); });
}

ExchangeOutcome NetworkExchange::Download(const QUrl& url, Redirects redirects, const BodySink& sink)
{
    QNetworkRequest request;
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const Plan plan{redirects, FileDeadline(), sink};
    return Run(
        url, plan, [](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.get(r); },
        request);
}

ExchangeOutcome NetworkExchange::PostJson(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Plan plan{Redirects::kRefuse, ApiDeadline(), BodySink()};
    return Run(
        url, plan,
        [&body](QNetworkAccessManager& manager, const QNetworkRequest& r) { return manager.post(r, body); },
        request);
}

ExchangeOutcome NetworkExchange::PostMultipart(const QUrl& url, QHttpMultiPart* parts)
{
    std::unique_ptr<QHttpMultiPart> owned(parts);
    const Plan plan{Redirects::kRefuse, FileDeadline(), BodySink(), true};
    return Run(url, plan, [&owned](QNetworkAccessManager& manager, const QNetworkRequest& r) {
        QNetworkReply* reply = manager.post(r, owned.get());
        owned.release()->setParent(reply);
        return reply;
    });
}

std::string ReadReply(const ExchangeOutcome& outcome)
{
    if (outcome.error == QNetworkReply::NoError)
        return outcome.body.toStdString();
    if (outcome.error == QNetworkReply::HostNotFoundError)
        return ErrorBody(error_code::kNetworkUnavailable, "network is not available");
    return outcome.timed_out ? ErrorBody(error_code::kRequestTimeout, "request timeout")
                             : ErrorBody(error_code::kRequestError, "request error");
}

}  // namespace velqo
