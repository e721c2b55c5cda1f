/*
 * Checks the stub through Qt's own network client, so that both ends of each exchange are
 * exercised. Each test scripts a stub, sends requests through a QNetworkAccessManager and lets
 * Finish turn the asynchronous reply into a plain value to compare. Where it matters, the test
 * then looks at what the stub captured. The cases cover scripted and chunked replies, redirects,
 * delays and multipart bodies.
 */
#include "tests/support/http_stub.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// Holds copies of what the tests compare, since the reply itself is deleted after Finish.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray header;
    QUrl final_url;
};

// Blocks in a local event loop until the reply is finished, then copies it. The header argument
// names the one response header to keep; header stays empty if the response lacks it.
Fetched Finish(QNetworkReply* reply, const QByteArray& header = {})
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // run forever.
    if (!reply->isFinished())
        loop.exec();
    // The values must follow the order of the fields in Fetched.
    Fetched result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->error(), reply->rawHeader(header), reply->url()};
    reply->deleteLater();
    return result;
}

TEST(HttpStub, AnswersAsScriptedAndCapturesRequests)
{
    HttpStub stub;
    HttpReply json;
    json.body = R"({"hasError":false})";
    json.headers = {{"X-Trace", "abc"}};
    stub.On("/api/login", json);
    HttpReply chunked;
    // The stub sends this as 15 small chunks, so an equal body shows that they are framed and
    // joined correctly.
    chunked.body = QByteArray(100, 'c');
    chunked.chunked = true;
    stub.On("/chunked", chunked);

    QNetworkAccessManager nam;
    QNetworkRequest get(QUrl(stub.Url("/api/login?token=t1&x=%E4%B8%AD")));
    const Fetched ok = Finish(nam.get(get), "X-Trace");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, json.body);
    EXPECT_EQ(ok.header, "abc");

    EXPECT_EQ(Finish(nam.get(QNetworkRequest(QUrl(stub.Url("/chunked"))))).body, chunked.body);
    EXPECT_EQ(Finish(nam.get(QNetworkRequest(QUrl(stub.Url("/nothing"))))).status, 404);

    QNetworkRequest post(QUrl(stub.Url("/api/login")));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    Finish(nam.post(post, QByteArray(R"({"phone":"1"})")));

    const QList<CapturedRequest> requests = stub.Requests();
    // Three GETs and one POST. Finish waits for each reply before the next request is sent, so the
    // list follows the order of the calls.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/login");
    // The escapes are expected as sent: the stub splits the target at the question mark but does
    // not decode it.
    EXPECT_EQ(requests[0].query, "token=t1&x=%E4%B8%AD");
    EXPECT_EQ(requests[2].path, "/nothing");
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].headers.value("content-type"), "application/json");
    EXPECT_EQ(requests[3].body, R"({"phone":"1"})");
}

TEST(HttpStub, RedirectsToTheGivenLocation)
{
    HttpStub stub;
    HttpReply target;
    target.body = "here";
    stub.On("/new", target);
    HttpReply moved;
    // Location gets the full URL, with the port this stub was given at run time.
    moved.redirect_to = stub.Url("/new").toUtf8();
    stub.On("/old", moved);

    QNetworkAccessManager nam;
    QNetworkRequest follow(QUrl(stub.Url("/old")));
    // This policy follows a redirect from http to http, and the reply's URL then names the target,
    // which final_url checks.
    follow.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const Fetched redirected = Finish(nam.get(follow));
    EXPECT_EQ(redirected.body, "here");
    EXPECT_EQ(redirected.final_url.path(), "/new");

    QNetworkRequest stay(QUrl(stub.Url("/old")));
    // With the manual policy Qt hands over the redirect itself, so the 302 and its Location can be
    // seen.
    stay.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Fetched unfollowed = Finish(nam.get(stay), "Location");
    EXPECT_EQ(unfollowed.status, 302);
    EXPECT_EQ(unfollowed.header, moved.redirect_to);
    // Qt may send a GET again when the answer races its own write on loopback,
    // so only the last request is certain.
    EXPECT_EQ(stub.Requests().last().path, "/old");
}

TEST(HttpStub, DelayedReplyArrivesLateAndCanOutlastATimeout)
{
    HttpStub stub;
    HttpReply slow;
    slow.body = "late";
    slow.delay_ms = 150;
    stub.On("/slow", slow);
    QNetworkAccessManager nam;

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Finish(nam.get(QNetworkRequest(QUrl(stub.Url("/slow"))))).body, "late");
    // Allows 10 ms less than the scripted 150 ms, as the two sides measure with separate timers.
    EXPECT_GE(timer.elapsed(), 140);

    QNetworkRequest impatient(QUrl(stub.Url("/slow")));
    // 30 ms runs out well before the 150 ms delay, so Qt cancels the transfer and reports it as an
    // error.
    impatient.setTransferTimeout(30);
    EXPECT_EQ(Finish(nam.get(impatient)).error, QNetworkReply::OperationCanceledError);
}

TEST(HttpStub, SplitsMultipartBodiesIntoParts)
{
    HttpStub stub;
    // A plain HttpReply has status 200, which replaces the 404 for paths without a script.
    stub.SetDefault(HttpReply{});
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart token;
    token.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"token\"");
    token.setBody("abc");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\";filename=\"a.pdf\"");
    // These 24 bytes hold a CRLF with two dashes, much like a delimiter, and end in a CRLF of
    // their own. Parts() must neither split at the first nor strip the last.
    file.setBody(QByteArray("%PDF\r\n--not a boundary\r\n", 24));
    multipart->append(token);
    multipart->append(file);

    QNetworkAccessManager nam;
    // The access manager does not take ownership of the multipart, which must live until the reply
    // is finished; Finish waits for that.
    Finish(nam.post(QNetworkRequest(QUrl(stub.Url("/upload"))), multipart.get()));

    ASSERT_EQ(stub.Requests().size(), 1);
    const QList<MultipartPart> parts = stub.Requests().first().Parts();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"token\"");
    EXPECT_EQ(parts[0].body, "abc");
    EXPECT_EQ(parts[1].Disposition(), "form-data; name=\"file\";filename=\"a.pdf\"");
    EXPECT_EQ(parts[1].body, QByteArray("%PDF\r\n--not a boundary\r\n", 24));
}

}  // namespace
}  // namespace velqo::test
