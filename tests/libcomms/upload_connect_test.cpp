/*
 * Runs UploadConnect against a local stub server and checks what is sent, what is kept of the
 * reply, and that each upload finishes exactly once. Text parts are appended before Start, and the
 * outcome arrives through SigFinished, which the fixture collects in a list. Failures are provoked
 * by unusable files, error replies, Stop, stalls, slow replies and overlong ones. The time and
 * size limits on NetworkExchange are static, so tests that change them set them again afterwards.
 */
#include "libcomms/network_exchange.h"
#include "libcomms/upload_connect.h"

#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::MultipartPart;
using test::WaitUntil;

class UploadTransfer : public ::testing::Test {
protected:
    void SetUp() override { folder = test::TestEnvironment::MakeFolder("upload_connect"); }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Starts the upload and waits for its outcome. The finished list must be empty on entry, or
    // the wait ends at once on an old result, which is why loops clear it first. Each call adds
    // new connections, so every upload should be run only once. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void Run(UploadConnect& upload)
    {
        QObject::connect(&upload, &UploadConnect::SigProgress, [this](QString first, qint64, qint64 total) {
            progress_names << first;
            EXPECT_GT(total, 0);
        });
        QObject::connect(&upload, &UploadConnect::SigFinished,
                         [this](bool ok, QString, QString) { finished << ok; });
        // Both signals are connected before this, so a finish emitted from inside Start is counted
        // too.
        upload.Start();
        ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
        WaitUntil([] { return false; }, 100);  // a second finish would show up now
    }

    QString folder;
    HttpStub stub;
    // Initialized from stub, which must therefore stay declared above it.
    QString url = stub.Url("/up");
    QList<bool> finished;
    QStringList progress_names;
};

TEST_F(UploadTransfer, SendsTextPartsInOrderThenTheStreamedFile)
{
    HttpReply reply;
    reply.body = R"({"hasError":false,"data":"课件"})";
    stub.On("/up", reply);
    // The explicit length 31 keeps the bytes after the NUL. The content also has line breaks and a
    // line that resembles a part boundary, so it arrives whole only if the body is neither treated
    // as text nor split at the wrong place.
    const QByteArray bytes("%PDF\0\xff\r\n--boundary-look-alike\r\n", 31);
    const QString path = WriteFile("讲义 one.pdf", bytes);
    UploadConnect upload(url, path);
    upload.AppendHttpPart("token", "t-1");
    upload.AppendHttpPart("courseUuid", "c-中");
    Run(upload);

    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(upload.GetResult(), QString::fromUtf8(R"({"hasError":false,"data":"课件"})"));
    ASSERT_EQ(stub.Requests().size(), 1);
    const auto request = stub.Requests().first();
    EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/mixed"));
    const QList<MultipartPart> parts = request.Parts();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"token\"");
    EXPECT_EQ(parts[0].body, "t-1");
    EXPECT_EQ(parts[1].Disposition(), "form-data; name=\"courseUuid\"");
    EXPECT_EQ(parts[1].body, "c-中");
    // Only the file name is sent, without its folder and as plain UTF-8, whereas progress reports
    // carry the full path.
    EXPECT_EQ(parts[2].Disposition(), QString("form-data; name=\"file\";filename=\"讲义 one.pdf\"").toUtf8());
    EXPECT_EQ(parts[2].body, bytes);
    ASSERT_FALSE(progress_names.isEmpty());
    for (const QString& name : progress_names)
        EXPECT_EQ(name, path);  // the file, where downloads give the URL
}

TEST_F(UploadTransfer, UnopenableFileFinishesOnceAndPostsNothing)
{
    // A missing file, a folder and an empty path all fail to open. The upload must still report
    // one failure, and no request may reach the server.
    for (const QString& path : {folder + "/missing.bin", folder, QString()}) {
        SCOPED_TRACE(path.toStdString());
        finished.clear();
        UploadConnect upload(url, path);
        upload.AppendHttpPart("token", "t");
        Run(upload);
        EXPECT_EQ(finished, QList<bool>{false});
    }
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST_F(UploadTransfer, ReplyInSeveralPiecesIsKeptWhole)
{
    // 7-byte chunks, 60 ms apart; the third character is split between two.
    HttpReply reply;
    // The text before the first Chinese character takes 6 bytes, so the first piece ends one byte
    // into that three-byte character. Decoding each piece on its own would damage it; the pieces
    // have to be joined first.
    reply.body = QString::fromUtf8("{\"m\":\"课件上传成功\",\"pad\":\"0123456789\"}").toUtf8();
    reply.chunked = true;
    reply.chunk_pause_ms = 60;
    stub.On("/up", reply);
    UploadConnect upload(url, WriteFile("a.txt", "a"));
    Run(upload);

    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(upload.GetResult(), QString::fromUtf8(reply.body));
}

TEST_F(UploadTransfer, ServerErrorFailsAndKeepsTheReplyText)
{
    HttpReply reply;
    reply.status = 500;
    reply.body = "quota exceeded";
    stub.On("/up", reply);
    UploadConnect upload(url, WriteFile("a.txt", "a"));
    Run(upload);

    EXPECT_EQ(finished, QList<bool>{false});
    // The text of an error reply stays available although the upload counts as failed.
    EXPECT_EQ(upload.GetResult(), "quota exceeded");
}

TEST_F(UploadTransfer, StopEndsARunningPostWithFailure)
{
    HttpReply slow;
    slow.delay_ms = 3000;
    stub.On("/up", slow);
    UploadConnect upload(url, WriteFile("a.txt", "a"));
    // Connected by hand because Run would wait for the finish before Stop could be called.
    QObject::connect(&upload, &UploadConnect::SigFinished,
                     [this](bool ok, QString, QString) { finished << ok; });
    upload.Start();
    // Waits until the request has reached the server, so that Stop meets a running post. The reply
    // is held back for 3000 ms and the wait below allows 1000, so a finish within that time comes
    // from Stop.
    ASSERT_TRUE(stub.WaitForRequests(1));
    upload.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 1000));
    EXPECT_EQ(finished, QList<bool>{false});
}

TEST_F(UploadTransfer, StalledServerAndNonHttpAddressesFail)
{
    NetworkExchange::SetTransferTimeout(300);
    HttpReply stalled;
    stalled.delay_ms = 4000;
    stub.On("/up", stalled);
    QElapsedTimer clock;
    clock.start();
    UploadConnect upload(url, WriteFile("a.txt", "a"));
    Run(upload);
    const qint64 elapsed = clock.elapsed();
    // Restored before the checks. The failure of an ASSERT inside Run does not skip this line,
    // since it returns only from Run.
    NetworkExchange::SetTransferTimeout(30000);
    EXPECT_EQ(finished, QList<bool>{false});
    // The server would answer after 4000 ms, so finishing below 2500 means the 300 ms timeout
    // ended the upload. The measured time includes the extra 100 ms that Run waits.
    EXPECT_LT(elapsed, 2500);

    // The stalled request above was already recorded, so the count is compared with this value and
    // not with zero.
    const int before = stub.Requests().size();
    for (const QString& address : {QString("file://") + folder + "/out.bin", QString("ftp://127.0.0.1/up")}) {
        SCOPED_TRACE(address.toStdString());
        finished.clear();
        UploadConnect other(address, WriteFile("a.txt", "a"));
        Run(other);
        EXPECT_EQ(finished, QList<bool>{false});
    }
    EXPECT_EQ(stub.Requests().size(), before);
    EXPECT_FALSE(QFile::exists(folder + "/out.bin"));
}

TEST_F(UploadTransfer, TricklingOrOverlongRepliesFailWithoutText)
{
    HttpReply trickle;
    // At 7 bytes a piece this takes 286 pieces, and with 40 ms between them the reply would last
    // about 11 seconds. Data keeps arriving well within the 30000 ms transfer timeout, so only the
    // overall deadline can end it early.
    trickle.body = QByteArray(2000, 't');
    trickle.chunked = true;
    trickle.chunk_pause_ms = 40;
    stub.On("/trickle", trickle);
    NetworkExchange::SetFileDeadline({300, 1000});
    UploadConnect slow(stub.Url("/trickle"), WriteFile("a.txt", "a"));
    QElapsedTimer clock;
    clock.start();
    Run(slow);
    const qint64 elapsed = clock.elapsed();
    NetworkExchange::SetFileDeadline({120000, 4096});
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_LT(elapsed, 3000);

    HttpReply longer;
    // One byte more than the limit of 100 set below. Unlike an error reply, an overlong one leaves
    // no text behind.
    longer.body = QByteArray(101, 'l');
    stub.On("/long", longer);
    NetworkExchange::SetReplyLimit(100);
    finished.clear();
    UploadConnect overlong(stub.Url("/long"), WriteFile("a.txt", "a"));
    Run(overlong);
    NetworkExchange::SetReplyLimit(0);
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(overlong.GetResult(), "");
}

}  // namespace
}  // namespace velqo
