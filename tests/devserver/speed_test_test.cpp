// The speed-test page and the two transfers it times.

#include "tests/devserver/devserver_calls.h"

#include "mirolan/devicetest/speed_test_address.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/speed_test_page.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velqo::test {
namespace {

TEST(DevServerSpeedTest, ThePageIsServed)
{
    const ExchangeOutcome page = HttpGet(Server().Url(kSpeedTestPath));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("网络测速"));
    EXPECT_TRUE(page.body.contains("window.speedTest"));
    // The client's default address is this page on the default port.
    EXPECT_EQ(std::string(kDefaultSpeedTestPage),
              BaseUrl(kDevServerHost, kDevServerDefaultPort) + kSpeedTestPath);
}

TEST(DevServerSpeedTest, DownloadsHaveTheAskedSizeWithinTheCap)
{
    const struct {
        const char* query;
        int size;
    } cases[] = {
        {"?bytes=1000", 1000},
        {"?bytes=1", 1},
        {"", int(kSpeedTestChunk)},
        {"?bytes=0", int(kSpeedTestChunk)},
        {"?bytes=-5", int(kSpeedTestChunk)},
        {"?bytes=12abc", int(kSpeedTestChunk)},
        {"?bytes=999999999999", int(kSpeedTestMaxDownload)},
        {"?bytes=99999999999999999999999", int(kSpeedTestMaxDownload)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const ExchangeOutcome reply = HttpGet(Server().Url(kSpeedTestDownloadPath) + c.query);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.size(), c.size);
    }
}

TEST(DevServerSpeedTest, UploadsAreCountedUpToTheBodyCap)
{
    const ExchangeOutcome counted =
        HttpPostJson(Server().Url(kSpeedTestUploadPath), std::string(kSpeedTestChunk, 'x'));
    EXPECT_EQ(counted.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(counted.body).object().value("bytes").toInt(), int(kSpeedTestChunk));
    const ExchangeOutcome too_large =
        HttpPostJson(Server().Url(kSpeedTestUploadPath), std::string(2 * 1024 * 1024, 'x'));
    // Refused from the announced length; a caller that pushes its body
    // without waiting may see the connection end before the 413.
    EXPECT_TRUE(too_large.status == 413 || too_large.status == 0) << too_large.status;
    EXPECT_FALSE(QJsonDocument::fromJson(too_large.body).object().contains("bytes"));
}

}  // namespace
}  // namespace velqo::test
