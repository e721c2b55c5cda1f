/*
 * Drives HttpClientQtImpl against a local HttpStub and checks what a caller finds in
 * LastResponse() after each call. Get and PostJson are used as blocking calls: the tests read the
 * body straight afterwards. Failures come back as a JSON body with code, hasError and message, so
 * the checks go by code: 600 for a request error, 601 for an unknown host, 602 for a time-out.
 * Replies are registered with stub.On before the request, and stub.Requests() then shows what went
 * over the wire.
 */
#include "libcomms/http_client_qt_impl.h"
#include "libcomms/network_exchange.h"
#include "libcomms/query_writer.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;

class HttpEngine : public ::testing::Test {
protected:
    std::string Body()
    {
        const std::vector<char>& body = engine.LastResponse()->body();
        return std::string(body.begin(), body.end());
    }
    std::string Url(const char* path) { return stub.Url(path).toStdString(); }
    void GetBody(const std::string& url) { engine.Get(url.c_str()); }
    void Post(const std::string& url, const std::string& body)
    {
        engine.PostJson(url.c_str(), body.data(), body.size());
    }

    HttpStub stub;
    HttpClientQtImpl engine;
};

// The size check pins the object to exactly these three fields. Each check prints the raw body,
// since text that is not JSON would otherwise show up only as wrong values.
void ExpectError(const std::string& body, int code, const char* message)
{
    const QJsonObject object = JsonObjectOf(body);
    EXPECT_EQ(object.value("code").toInt(), code) << body;
    EXPECT_TRUE(object.value("hasError").toBool()) << body;
    EXPECT_EQ(object.value("message").toString(), message) << body;
    EXPECT_EQ(object.size(), 3) << body;
}

TEST_F(HttpEngine, MapsStatusesToBodies)
{
    HttpReply ok;
    ok.body = R"({"hasError":false,"code":0,"data":"中"})";
    stub.On("/ok", ok);
    HttpReply missing;
    missing.status = 404;
    missing.body = "server says no";
    stub.On("/missing", missing);
    HttpReply broken = missing;
    broken.status = 500;
    stub.On("/broken", broken);
    HttpReply chunked = ok;
    chunked.chunked = true;
    stub.On("/chunked", chunked);

    GetBody(Url("/ok"));
    EXPECT_EQ(Body(), ok.body.toStdString());
    GetBody(Url("/chunked"));
    EXPECT_EQ(Body(), ok.body.toStdString());
    // The server's own text, "server says no", is dropped for an error status. A fixed error text
    // takes its place, compared byte for byte with sorted keys, four-space indents and a final
    // newline.
    GetBody(Url("/missing"));
    EXPECT_EQ(Body(),
              "{\n    \"code\": 600,\n    \"hasError\": true,\n    \"message\": \"request error\"\n}\n");
    Post(Url("/broken"), "{}");
    ExpectError(Body(), 600, "request error");
}

TEST_F(HttpEngine, OnlyAnUnknownHostAnswers601)
{
    QTcpServer probe;
    // Listening on a port picked by the system and closing it again gives a port number on which
    // nothing listens, so the connect is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed_port = probe.serverPort();
    probe.close();
    // A refused connection is a request error, not a missing network.
    GetBody("http://127.0.0.1:" + std::to_string(closed_port) + "/x?");
    ExpectError(Body(), 600, "request error");
    Post("http://127.0.0.1:" + std::to_string(closed_port) + "/login", "{}");
    ExpectError(Body(), 600, "request error");
    Post("http://mirolan-no-such-host.invalid/login", "{}");
    ExpectError(Body(), 601, "network is not available");
}

TEST_F(HttpEngine, StalledServerTimesOutWithin602)
{
    NetworkExchange::SetTransferTimeout(300);
    HttpReply stalled;
    stalled.delay_ms = 4000;
    stub.On("/stalled", stalled);
    QElapsedTimer clock;
    clock.start();
    GetBody(Url("/stalled"));
    const qint64 get_ms = clock.restart();
    Post(Url("/stalled"), "{}");
    const qint64 post_ms = clock.elapsed();
    // The time-out is set on the class, not on this engine, so a long value has to be back before
    // other tests run.
    NetworkExchange::SetTransferTimeout(30000);
    ExpectError(Body(), 602, "request timeout");
    // The limit lies between the 300 ms time-out and the 4000 ms delay, so passing means the
    // time-out ended the call and not the late reply.
    EXPECT_LT(get_ms, 2000);
    EXPECT_LT(post_ms, 2000);
}

TEST_F(HttpEngine, GetFollowsRedirectsAndPostDoesNot)
{
    HttpReply target;
    target.body = "target body";
    stub.On("/target", target);
    HttpReply moved;
    moved.redirect_to = stub.Url("/target").toUtf8();
    moved.body = "moved page";
    stub.On("/moved", moved);

    GetBody(Url("/moved"));
    EXPECT_EQ(Body(), "target body");
    EXPECT_EQ(stub.Requests().last().path, "/target");

    // The POST stops at the first answer: its body is the redirect page itself, and the last
    // request the stub saw is still the one to /moved.
    Post(Url("/moved"), R"({"a":1})");
    EXPECT_EQ(Body(), "moved page");
    EXPECT_EQ(stub.Requests().last().method, "POST");
    EXPECT_EQ(stub.Requests().last().path, "/moved");
}

TEST_F(HttpEngine, OnlyHttpAndHttpsAreFetched)
{
    HttpReply to_file;
    to_file.redirect_to = "file:///etc/hostname";
    stub.On("/to-file", to_file);
    for (const std::string url : {"file:///etc/hostname", "qrc:/x", "data:text/plain,hi", "", "not a url"}) {
        GetBody(url);
        ExpectError(Body(), 600, "request error");
    }
    Post("ftp://127.0.0.1/x", "{}");
    ExpectError(Body(), 600, "request error");
    GetBody(Url("/to-file"));
    EXPECT_EQ(JsonObjectOf(Body()).value("hasError").toBool(), true) << Body();
    EXPECT_EQ(Body().find("localhost"), std::string::npos);
}

TEST_F(HttpEngine, PostsJsonAsGiven)
{
    HttpReply reply;
    reply.body = "any reply, not even JSON";
    stub.On("/login", reply);
    const std::string body = R"({"phone":"13800000000","password":"中"})";
    Post(Url("/login"), body);
    EXPECT_EQ(Body(), "any reply, not even JSON");
    const test::CapturedRequest request = stub.Requests().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.body.toStdString(), body);
}

TEST_F(HttpEngine, QueryValuesArePercentEncoded)
{
    HttpReply reply;
    reply.body = "[]";
    stub.On("/list", reply);
    QueryWriter query;
    query.Add("token", "Ab-12_~.9f3e-uuid").Add("pageNo", "1").Add("q", "a&b=c 中/?");
    // Letters, digits and - _ ~ . stay as they are. The other characters here become %XX per UTF-8
    // byte, so a space is %20 and not +, and 中 gives three groups, %E4%B8%AD. The last check shows
    // that the engine sends this text on without encoding it a second time.
    EXPECT_EQ(query.Text(), "token=Ab-12_~.9f3e-uuid&pageNo=1&q=a%26b%3Dc%20%E4%B8%AD%2F%3F");
    GetBody(Url("/list?") + query.Text());
    EXPECT_EQ(Body(), "[]");
    EXPECT_EQ(stub.Requests().last().query.toStdString(), query.Text());
}

}  // namespace
}  // namespace velqo
