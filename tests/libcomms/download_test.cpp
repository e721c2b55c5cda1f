/*
 * Checks the blocking downloads of HttpClientQtImpl: the JSON result they leave in LastResponse()
 * and the bytes at the target path. DownloadToFile() accepts a file that is already there, while
 * DownloadVerified() accepts it only if its MD5 digest matches. A fetch that fails is followed by
 * a second one that follows redirects, and success there is told apart by the message "ok". The
 * fixture serves a page, a redirect to it and a redirect to an address with no reply set; each
 * call replaces the last result, so results are checked right after it.
 */
#include "libcomms/http_client_qt_impl.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;

const QByteArray kContent = "page image bytes \x89PNG";

class Download : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::MakeFolder("download");
        target = (folder + "/page 1.png").toStdString();
        HttpReply content;
        content.body = kContent;
        stub.On("/content", content);
        HttpReply moved;
        moved.redirect_to = stub.Url("/content").toUtf8();
        // A redirect page with a body of its own would show up in Target() if it were saved in
        // place of the content.
        moved.body = "a redirect page";
        stub.On("/moved", moved);
        HttpReply gone_to;
        gone_to.redirect_to = stub.Url("/gone").toUtf8();
        gone_to.body = "a redirect page";
        stub.On("/moved-to-gone", gone_to);
    }

    std::string Url(const char* path) { return stub.Url(path).toStdString(); }

    QJsonObject Result()
    {
        // Reads the latest response of the engine, so it must be called before the next download
        // starts.
        const std::vector<char>& body = engine.LastResponse()->body();
        return JsonObjectOf(std::string(body.begin(), body.end()));
    }

    QByteArray Target()
    {
        QFile file(QString::fromStdString(target));
        // The marker keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    void Put(const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void ExpectResult(int code, const char* message, const std::string& url)
    {
        const QJsonObject result = Result();
        EXPECT_EQ(result.value("code").toInt(), code);
        EXPECT_EQ(result.value("hasError").toBool(), code != 0);
        EXPECT_EQ(result.value("message").toString(), message);
        // The result names the address that was asked for, not the one a redirect led to. The path
        // is compared with target, so a test that saves elsewhere has to change target first.
        EXPECT_EQ(result.value("data").toObject().value("coursewareUrl").toString().toStdString(), url);
        EXPECT_EQ(result.value("data").toObject().value("coursewarePath").toString().toStdString(), target);
    }

    static std::string Md5(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    }

    QString folder;
    std::string target;
    HttpStub stub;
    HttpClientQtImpl engine;
};

TEST_F(Download, GoodTargetsAreNotFetchedAgain)
{
    // These bytes differ from what the stub serves, so a fetch would be noticed in the file as
    // well as in the list of requests.
    Put("already here");
    engine.DownloadToFile(Url("/content").c_str(), target.c_str());
    ExpectResult(0, "", Url("/content"));
    engine.DownloadVerified(Url("/content").c_str(), target.c_str(), Md5("already here").c_str());
    ExpectResult(0, "", Url("/content"));
    EXPECT_TRUE(stub.Requests().isEmpty());
    EXPECT_EQ(Target(), "already here");

    const std::vector<char>& body = engine.LastResponse()->body();
    // Compares the text byte for byte, which fixes the indent of four spaces, the order of the
    // keys and the final line break.
    const std::string expected = "{\n    \"code\": 0,\n    \"data\": {\n        \"coursewarePath\": \"" +
                                 target + "\",\n        \"coursewareUrl\": \"" + Url("/content") +
                                 "\"\n    },\n    \"hasError\": false,\n    \"message\": \"\"\n}\n";
    EXPECT_EQ(std::string(body.begin(), body.end()), expected);
}

TEST_F(Download, FetchesMissingOrStaleTargets)
{
    engine.DownloadToFile(Url("/content").c_str(), target.c_str());
    ExpectResult(0, "", Url("/content"));
    EXPECT_EQ(Target(), kContent);

    Put("stale");
    // "stale" fails the digest, so the file is replaced. The message stays empty because the first
    // fetch already succeeds.
    engine.DownloadVerified(Url("/content").c_str(), target.c_str(), Md5(kContent).c_str());
    ExpectResult(0, "", Url("/content"));
    EXPECT_EQ(Target(), kContent);
}

TEST_F(Download, DigestLetterCaseCountsAndAMismatchLeavesNoFile)
{
    Put(kContent);
    // Digests are compared as text, with letter case. The good file therefore fails the first
    // check, is fetched again, fails once more and is removed.
    const std::string upper = QByteArray::fromStdString(Md5(kContent)).toUpper().toStdString();
    engine.DownloadVerified(Url("/content").c_str(), target.c_str(), upper.c_str());
    EXPECT_FALSE(stub.Requests().isEmpty());  // fetched again
    ExpectResult(508, "download error", Url("/content"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
}

TEST_F(Download, SecondFetchFollowsRedirectsAndIsCheckedAgain)
{
    // The first fetch refuses the redirect page; the second follows it.
    engine.DownloadVerified(Url("/moved").c_str(), target.c_str(), Md5(kContent).c_str());
    ExpectResult(0, "ok", Url("/moved"));
    EXPECT_EQ(Target(), kContent);

    QFile::remove(QString::fromStdString(target));
    // The redirect is followed and the content arrives, but its digest is wrong. The second fetch
    // is checked like the first, so the result is 508 and no file.
    engine.DownloadVerified(Url("/moved").c_str(), target.c_str(), Md5("other bytes").c_str());
    ExpectResult(508, "download error", Url("/moved"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));

    // This call needs the target to be absent, as the line above has just checked;
    // DownloadToFile() would otherwise accept the file and send nothing.
    engine.DownloadToFile(Url("/moved").c_str(), target.c_str());
    ExpectResult(0, "ok", Url("/moved"));
    EXPECT_EQ(Target(), kContent);
}

TEST_F(Download, FailuresNeverLeaveAnErrorPageAsTheFile)
{
    engine.DownloadToFile(Url("/moved-to-gone").c_str(), target.c_str());
    ExpectResult(508, "download error", Url("/moved-to-gone"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));

    engine.DownloadToFile(Url("/gone").c_str(), target.c_str());
    ExpectResult(508, "download error", Url("/gone"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));

    const std::string unwritable = (folder + "/no such folder/p.png").toStdString();
    // ExpectResult() compares the reported path with target, so it has to name the new path too. A
    // target that cannot be opened gives 507, unlike the 508 of a failed transfer.
    target = unwritable;
    engine.DownloadToFile(Url("/content").c_str(), unwritable.c_str());
    ExpectResult(507, "open file failed", Url("/content"));
}

}  // namespace
}  // namespace velqo
