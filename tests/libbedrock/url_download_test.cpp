#include "libbedrock/url_download.h"

#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::HttpReply;

class UrlDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = test::TestEnvironment::MakeFolder("url_download") + "/update.ini";
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    QByteArray Target() const
    {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    test::HttpStub stub;
    QString target;
    QElapsedTimer clock;
};

TEST_F(UrlDownload, ATricklingServerEndsAtTheDeadline)
{
    HttpReply trickle;
    trickle.body = QByteArray(2000, 't');
    trickle.chunked = true;
    trickle.chunk_pause_ms = 40;  // never silent for the idle time-out
    stub.On("/update.ini", trickle);
    UrlDownloadLimits limits;
    limits.deadline = {300, 1000};
    clock.start();
    EXPECT_FALSE(DownloadUrlToFile(stub.Url("/update.ini"), target, nullptr, limits));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(Target(), "previous");
}

TEST_F(UrlDownload, CancellingEndsAStalledDownloadAtOnce)
{
    HttpReply stalled;
    stalled.delay_ms = 20000;
    stub.On("/update.ini", stalled);
    bool cancel = false;
    QTimer::singleShot(100, [&] { cancel = true; });
    UrlDownloadLimits limits;
    limits.cancelled = [&] { return cancel; };
    clock.start();
    EXPECT_FALSE(DownloadUrlToFile(stub.Url("/update.ini"), target, nullptr, limits));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(Target(), "previous");
}

}  // namespace
}  // namespace velqo
