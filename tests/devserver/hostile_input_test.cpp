// What a stranger's requests must not do to the server: keep it from
// stopping, have a large upload written before its token is checked, make
// it hold copies of a large reply, or smuggle a body past two lengths.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/speed_test_page.h"

#include "tests/support/resident_memory.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velqo::test {
namespace {

// A connection to the server on loopback; -1 when it fails.
int RawConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool RawSend(int fd, const std::string& text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// What arrives within timeout_ms, until the server closes or head and body
// of one JSON answer (or its head alone) are in.
std::string RawAnswer(int fd, int timeout_ms, bool head_only = false)
{
    std::string answer;
    QElapsedTimer timer;
    timer.start();
    char buffer[4096];
    while (timer.elapsed() < timeout_ms) {
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, 50) != 1)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
        const bool head = answer.find("\r\n\r\n") != std::string::npos;
        if (head && (head_only || answer.back() == '}'))
            break;
    }
    return answer;
}

void CloseRaw(std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
}

// Slow callers dripping their requests hold nothing up: the server ends
// within two seconds of SIGTERM, and a new one binds its port at once.
TEST(DevServerHostileInput, AStopEndsSoonWhateverCallersDo)
{
    DevServerProcess first;
    ASSERT_TRUE(first.Start()) << first.Log().toStdString();
    const int port = first.Port();
    std::vector<int> callers;
    for (int k = 0; k < 16; ++k) {
        callers.push_back(RawConnection(port));
        RawSend(callers.back(),
                k % 2 ? "POST /api/user/login HTTP/1.1\r\nHost: x\r\nX-Slow: "
                      : "POST /api/user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
    }
    // And readers that take nothing of the largest reply.
    for (int k = 0; k < 4; ++k) {
        callers.push_back(RawConnection(port));
        RawSend(callers.back(), "GET /client/speed-test/download?bytes=8388608 HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    for (const int fd : callers)
        RawSend(fd, "x");
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(first.Stop());
    EXPECT_LT(stopping.elapsed(), 2000);
    DevServerProcess second;
    EXPECT_TRUE(second.Start({"--port", QString::number(port)})) << second.Log().toStdString();
    EXPECT_EQ(second.Port(), port);
    CloseRaw(callers);
}

// An upload is read only for a caller whose session its head shows: a
// stranger's is answered before its body, and nothing of it is written.
TEST(DevServerHostileInput, AStrangersUploadIsRefusedFromItsHead)
{
    const QString temporary = Server().DataFolder() + "/tmp";
    const char* const addresses[] = {"/api/courseware/upload/new", "/api/courseware/upload/new?token=unknown",
                                     "/api/record/upload?token=", "/client/upload/uploadLog?token=x"};
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const int fd = RawConnection(Server().Port());
        ASSERT_GE(fd, 0);
        const std::string part =
            "--XX\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.pdf\"\r\n\r\n";
        RawSend(fd, std::string("POST ") + address +
                        " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=XX\r\n"
                        "Content-Length: 104857600\r\n\r\n" +
                        part + std::string(1024, 'x'));
        const std::string answer = RawAnswer(fd, 5000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find("\"code\":401"), std::string::npos) << answer;
        ::close(fd);
        EXPECT_TRUE(QDir(temporary).entryList({"upload-*"}, QDir::Files).isEmpty());
    }
}

// Two Content-Length headers that differ leave where the body ends to
// whoever reads it: refused. The same length twice is one length.
TEST(DevServerHostileInput, TwoDifferingBodyLengthsAreRefused)
{
    const struct {
        const char* lengths;
        const char* status;
    } cases[] = {
        {"Content-Length: 7\r\nContent-Length: 12\r\n", "HTTP/1.1 400"},
        {"Content-Length: 12\r\nContent-Length: 7\r\n", "HTTP/1.1 400"},
        {"Content-Length: 7\r\nContent-Length: 7\r\n", "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengths);
        const int fd = RawConnection(Server().Port());
        ASSERT_GE(fd, 0);
        RawSend(fd, std::string(
                        "POST /api/course/enter HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n") +
                        c.lengths + "\r\n{\"a\":1}{\"b\":2}");
        const std::string answer = RawAnswer(fd, 5000);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
        ::close(fd);
    }
}

// Readers that take the speed test's largest reply slowly cost the server
// no copy of it each, and what they cost goes when they do.
TEST(DevServerHostileInput, SlowReadersOfALargeReplyHoldNoCopyOfIt)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const qint64 before = ResidentBytes(server.Pid());
    ASSERT_GT(before, 0);
    std::vector<int> readers;
    for (int k = 0; k < 48; ++k) {
        readers.push_back(RawConnection(server.Port()));
        RawSend(readers.back(), "GET /client/speed-test/download?bytes=" +
                                    std::to_string(kSpeedTestMaxDownload) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // Each has its head and the start of the body, and takes no more.
    for (const int fd : readers)
        EXPECT_EQ(RawAnswer(fd, 3000, true).rfind("HTTP/1.1 200", 0), 0u);
    const qint64 held = ResidentBytes(server.Pid());
    constexpr qint64 kBound = 32 * 1024 * 1024;  // 48 copies would be 384 MiB
    EXPECT_LT(held - before, kBound) << held << " against " << before;
    CloseRaw(readers);
    EXPECT_TRUE(WaitUntil([&] { return ResidentBytes(server.Pid()) - before < kBound; }, 3000));
    EXPECT_TRUE(server.Stop());
}

}  // namespace
}  // namespace velqo::test
