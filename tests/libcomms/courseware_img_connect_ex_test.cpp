/*
 * Drives CoursewareImgConnectEx against a local HTTP stub and checks when it skips the download,
 * what it reports and when it disappears. The fixture serves one page, builds a request for it and
 * hands out a raw pointer, which the tests watch through a QPointer. A digest check passed to
 * SetVerify() decides whether a file on disk is good, both before and after a download. Results
 * must be read before GoesAway(), since the object is gone after that.
 */
#include "libcomms/courseware_img_connect_ex.h"

#include "libbedrock/api/courseware_replies.h"
#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

using test::CountingCallback;
using test::GoesAway;
using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;
using test::WaitUntil;

class CoursewarePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::MakeFolder("courseware/c-1");
        HttpReply reply;
        reply.body = page_bytes;
        stub.On("/cw/1.png", reply);
    }

    CoursewareImgConnectEx* Make(const QString& path)
    {
        CoursewareImgRequest request;
        request.coursewareImgUrl_ = stub.Url("/cw/1.png").toStdString();
        request.coursewareImgPath_ = path.toStdString();
        request.md5_ = Md5(page_bytes).toStdString();
        request.courware_id_ = "c-1";
        auto* page = new CoursewareImgConnectEx(request);
        // The handler stays owned by the fixture, so the object must not outlive it; every test
        // calls GoesAway() before it ends.
        page->SetResponseHandler(handler.get());
        return page;
    }

    static QString Md5(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    // The caller's check: the file's digest against the expected one.
    CoursewareImgConnectEx::Verify DigestCheck(const QString& expected)
    {
        // The lambda outlives this call, so it holds its own copy of expected. Each call is noted
        // in checked, which lets a test count the checks and see their paths. A file that cannot
        // be opened fails the check.
        return [this, expected](const QString& file_path) {
            checked << file_path;
            QFile file(file_path);
            return file.open(QIODevice::ReadOnly) && Md5(file.readAll()) == expected;
        };
    }

    void WritePage(const QByteArray& bytes)
    {
        QFile file(path());
        // A failed ASSERT returns from this helper only, and the calling test goes on. The file is
        // closed, and so flushed, when the helper returns.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString path() const { return folder + "/1.png"; }

    QString folder;
    HttpStub stub;
    // The length 13 covers the 0x89 byte and the 12 characters after it, without the terminating
    // null.
    const QByteArray page_bytes = QByteArray("\x89PNG page one", 13);
    CountingCallback::Counters counts;
    // Built from counts, so counts must stay declared above it.
    std::unique_ptr<CountingCallback> handler = std::make_unique<CountingCallback>(counts);
    QStringList checked;
};

TEST_F(CoursewarePage, VerifiedCopyFinishesInsideConnectWithoutRequestThenGoesAway)
{
    WritePage(page_bytes);
    QPointer<CoursewareImgConnectEx> page = Make(path());
    page->SetVerify(DigestCheck(Md5(page_bytes)));
    page->Connect(true);

    ASSERT_FALSE(page.isNull());
    // Nothing waits between Connect(true) and this line, so a count of 1 shows that the handler
    // ran before Connect() returned.
    EXPECT_EQ(counts.handled, 1);
    const QJsonObject reply = JsonObjectOf(page->GetResult().toStdString());
    // With true as the default, a missing hasError reads as an error, so the field must be present
    // and false.
    EXPECT_FALSE(reply.value("hasError").toBool(true));
    EXPECT_EQ(reply.value("data").toObject().value("coursewarePath").toString(), path());
    EXPECT_EQ(reply.value("data").toObject().value("coursewareUrl").toString(), stub.Url("/cw/1.png"));
    EXPECT_EQ(reply.value("data").toObject().value("courseware_id").toString(), "c-1");
    EXPECT_EQ(counts.LastBody(), page->GetResult().toStdString());

    EXPECT_TRUE(GoesAway(page));
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST_F(CoursewarePage, BlockingDownloadLeavesTheResultReadableUntilTheLoopRuns)
{
    WritePage("stale bytes");  // present, but fails the check
    QPointer<CoursewareImgConnectEx> page = Make(path());
    page->SetVerify(DigestCheck(Md5(page_bytes)));
    page->Connect(false);

    // A blocking Connect() must not destroy the object before it returns, because the caller still
    // has to read the result from it.
    ASSERT_FALSE(page.isNull());
    CoursewareImgResponseEx parsed;
    ASSERT_TRUE(parsed.Deserialize(page->GetResult().toUtf8().constData()));
    EXPECT_FALSE(parsed.GetParseObject().hasError);
    EXPECT_EQ(parsed.GetParseObject().data.coursewarePath, path().toStdString());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), page_bytes);
    EXPECT_EQ(checked, (QStringList{path(), path()}));  // skip check, then after the download

    EXPECT_TRUE(GoesAway(page));
}

TEST_F(CoursewarePage, WithoutCheckAnExistingFileIsFetchedAgain)
{
    WritePage("old");
    QPointer<CoursewareImgConnectEx> page = Make(path());
    page->Connect(true);
    // Here Connect(true) has a real transfer to do, so the test waits for the handler before it
    // reads the result.
    ASSERT_TRUE(WaitUntil([&] { return counts.handled == 1; }));
    EXPECT_FALSE(JsonObjectOf(counts.LastBody()).value("hasError").toBool(true));
    EXPECT_EQ(stub.Requests().size(), 2);  // HEAD and GET
    EXPECT_TRUE(GoesAway(page));
}

TEST_F(CoursewarePage, RejectedOrFailedDownloadsReportIntegrityFailure)
{
    struct Case {
        const char* name;
        QByteArray served_path;
        int status;
    };
    const Case cases[] = {
        {"downloaded but wrong digest", "/cw/1.png", 200},
        {"download failed", "/cw/1.png", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply reply;
        reply.status = c.status;
        reply.body = "not the page";
        // Takes the place of the reply from SetUp() for the same address. The body differs from
        // page_bytes in both cases, so neither a 200 nor a 404 can leave a file that passes the
        // check, and both must give the same message.
        stub.On(c.served_path, reply);
        QPointer<CoursewareImgConnectEx> page = Make(path());
        page->SetVerify(DigestCheck(Md5(page_bytes)));
        page->Connect(false);
        const QJsonObject result = JsonObjectOf(page->GetResult().toStdString());
        EXPECT_TRUE(result.value("hasError").toBool());
        EXPECT_EQ(result.value("message").toString(), "Integrity verify failed");
        EXPECT_EQ(counts.LastBody(), page->GetResult().toStdString());
        EXPECT_TRUE(GoesAway(page));
    }
}

TEST_F(CoursewarePage, SavePathOutsideItsFolderIsNeitherCheckedNorFetched)
{
    // Three steps up lead out of the courseware/c-1 folder, although the file name itself is an
    // ordinary one.
    QPointer<CoursewareImgConnectEx> page = Make(folder + "/../../../etc/1.png");
    page->SetVerify(DigestCheck(Md5(page_bytes)));
    page->Connect(false);
    const QJsonObject result = JsonObjectOf(page->GetResult().toStdString());
    EXPECT_TRUE(result.value("hasError").toBool());
    EXPECT_EQ(result.value("message").toString(), "invalid save path");
    // The path is refused before the check is called, so a file outside the folder is not even
    // opened for its digest.
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_TRUE(stub.Requests().isEmpty());
    EXPECT_TRUE(GoesAway(page));
}

}  // namespace
}  // namespace velqo
