// Bad input gets a clear answer and never a crash: bodies over the cap are
// refused without being read whole, malformed bodies and unknown tokens get
// an error envelope, unknown paths 404.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/endpoint_table.h"

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace velqo::test {
namespace {

// Sends head and body on a raw connection and waits for the status line.
QByteArray Exchange(quint16 port, const QByteArray& head, const QByteArray& body, int wait_ms = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(wait_ms))
        return QByteArray();
    socket.write(head + "\r\n" + body);
    socket.waitForBytesWritten(wait_ms);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (!answer.contains("\r\n\r\n") && timer.elapsed() < wait_ms && socket.waitForReadyRead(100))
        answer += socket.readAll();
    socket.waitForReadyRead(50);
    return answer + socket.readAll();
}

QByteArray Post(const char* path, const QByteArray& headers)
{
    return QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
}

HttpResponseBase Envelope(const QByteArray& answer)
{
    const int body = answer.indexOf("\r\n\r\n");
    JsonSerializableQtImpl<HttpResponseBase> parser;
    EXPECT_TRUE(parser.Deserialize(answer.mid(body + 4).constData())) << answer.toStdString();
    return parser.GetParseObject();
}

class DevServerLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start({"--max-body", "4096", "--max-upload", "65536"}))
            << server_.Log().toStdString();
    }
    DevServerProcess server_;
};

TEST_F(DevServerLimits, AnAnnouncedBodyOverTheCapIsRefusedBeforeItArrives)
{
    const struct {
        const char* path;
        QByteArray type;
        QByteArray length;
    } cases[] = {
        {"/api/course/enter", "application/json", "4097"},
        {"/api/course/enter", "application/json", "100000000000"},
        {"/api/courseware/upload/new", "multipart/form-data; boundary=XX", "65537"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.length.toStdString());
        // Only the head and a few bytes go out: the answer cannot wait for more.
        const QByteArray answer = Exchange(
            server_.Port(),
            Post(c.path, "Content-Type: " + c.type + "\r\nContent-Length: " + c.length + "\r\n"), "{\"to");
        ASSERT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
        EXPECT_EQ(Envelope(answer).code, 413);
    }
    // Just under the cap is read and judged on its content.
    const QByteArray fits(4096, ' ');
    EXPECT_TRUE(
        Exchange(server_.Port(),
                 Post("/api/course/enter", "Content-Type: application/json\r\nContent-Length: 4096\r\n"),
                 fits)
            .startsWith("HTTP/1.1 200"));
}

TEST_F(DevServerLimits, AChunkedBodyIsCutOffAtTheCap)
{
    QByteArray chunks;
    for (int k = 0; k < 3; ++k)
        chunks += "800\r\n" + QByteArray(0x800, 'x') + "\r\n";  // 6 KiB, and never the last chunk
    // Past the cap the connection ends at once, the rest unread: an HTTP
    // answer goes out only for a whole request.
    QElapsedTimer cut;
    cut.start();
    const QByteArray answer =
        Exchange(server_.Port(), Post("/api/course/enter", "Transfer-Encoding: chunked\r\n"), chunks);
    EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
    EXPECT_LT(cut.elapsed(), 4000) << "cut off at the cap, not left to time out";
    EXPECT_TRUE(server_.Running());
    EXPECT_TRUE(HttpGet(server_.Url("/files/none")).status == 404);
}

TEST(DevServerInput, MalformedBodiesGetAnErrorEnvelope)
{
    const char* const paths[] = {"/api/user/login",      "/api/staff/login", "/api/course/enter",
                                 "/api/courseware/list", "/api/feedback",    "/api/device/info"};
    const QByteArray bodies[] = {
        "", "{", "[1,2]", "\"text\"", "42", "{\"token\":", QByteArray("{\"a\":\"\xff\xfe\"}")};
    for (const char* path : paths) {
        for (const QByteArray& body : bodies) {
            SCOPED_TRACE(std::string(path) + " " + body.toStdString());
            const ExchangeOutcome outcome = HttpPostJson(Server().Url(path), body.toStdString());
            EXPECT_EQ(outcome.status, 200);
            const HttpResponseBase envelope = Envelope("\r\n\r\n" + outcome.body);
            EXPECT_TRUE(envelope.hasError);
            EXPECT_TRUE(envelope.code == 400 || envelope.code == 401) << envelope.code;
        }
    }
    // A form where JSON belongs, and JSON where a form belongs.
    const QByteArray form = Exchange(
        Server().Port(),
        Post("/api/course/enter", "Content-Type: multipart/form-data; boundary=XX\r\nContent-Length: 4\r\n"),
        "--XX");
    EXPECT_TRUE(form.startsWith("HTTP/1.1 400")) << form.toStdString();
    EXPECT_EQ(HttpPostJson(Server().Url("/api/courseware/upload/new"), "{}").status, 400);
    EXPECT_EQ(HttpPostJson(Server().Url("/api/record/upload"), "{}").status, 400);
}

TEST(DevServerInput, UnknownTokensAreToldToLogInAgain)
{
    for (UrlConfigurator::Url key :
         {UrlConfigurator::req_teacher_course_list, UrlConfigurator::req_all_agora_uid,
          UrlConfigurator::req_star_comment, UrlConfigurator::req_courseware_info}) {
        SCOPED_TRACE(UrlKeyName(key));
        const auto envelope =
            Parse<JsonSerializableQtImpl<HttpResponseBase>>(Get(key, "token=unknown&pageNo=1"));
        EXPECT_TRUE(envelope.hasError);
        EXPECT_EQ(envelope.code, 401);
    }
}

TEST(DevServerInput, UnknownPathsAndWrongMethods)
{
    const ExchangeOutcome unknown = HttpGet(Server().Url("/api/nothing/here"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(HttpGet(Server().Url("/api/course/enter")).status, 405);
    EXPECT_EQ(HttpPostJson(Server().Url("/api/course/uids"), "{}").status, 405);
    // The files folder gives out its files only.
    for (const char* path : {"/files/../devserver.sqlite", "/files/%2e%2e/devserver.sqlite",
                             "/files/coursewares", "/files/", "/files//etc/passwd"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(HttpGet(Server().Url(path)).status, 404);
    }
}

}  // namespace
}  // namespace velqo::test
