/*
 * Checks fetching one page image of a courseware into its folder: the digest test, the path made
 * from names the server sends, and the fetch that joins the two. A fetch keeps a stored image that
 * passes the digest test and otherwise loads it from the HTTP stub, replacing the stored file only
 * after the new bytes have passed. Its outcome is JSON text, returned by a synchronous run and
 * handed to the handler if there is one. The tests read that text back, count the stub's requests
 * and list the folder for leftovers.
 */
#include "mirolan/backend/page_image_fetch.h"

#include "mirolan/backend/courseware_folder.h"
#include "mirolan/backend/verify_file_md5.h"

#include "tests/mirolan/backend/courseware_test_files.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/directory_manager.h"
#include "libcomms/courseware_img_connect_ex.h"
#include "libcomms/http_conn_callback.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

using test::ReadFile;
using test::WriteFile;

// Lower-case hex, the form the digest test compares with; the same digest in upper case is
// refused.
std::string Md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

CoursewareImgResponse Outcome(const std::string& text)
{
    CoursewareImgResponseEx parser;
    // Parsing is checked here, so a reply that is not well formed fails the test even where the
    // caller looks at hasError alone.
    EXPECT_TRUE(parser.Deserialize(text.c_str())) << text;
    return parser.GetParseObject();
}

// The tests keep recorders on the stack and pass their address, so a fetch must not delete its
// handler, and a recorder has to outlive an asynchronous fetch.
class Recorder : public HttpConnCallback {
public:
    void handle(const std::string& body) override { bodies.push_back(body); }
    std::vector<std::string> bodies;
};

// An empty digest asks for no check and passes even for a missing file. Any other is compared
// exactly, so upper case or a trailing space fails. An empty file fails even against the digest of
// no bytes, and a folder fails too.
TEST(VerifyFileMd5Test, DigestRules)
{
    const QString folder = test::TestEnvironment::MakeFolder("verify");
    const QByteArray page("page image bytes");
    const QString file = folder + "/page.png";
    const QString empty = folder + "/empty.png";
    ASSERT_TRUE(WriteFile(file, page));
    ASSERT_TRUE(WriteFile(empty, QByteArray()));
    const std::string digest = Md5(page);
    struct Case {
        std::string md5;
        QString path;
        bool passes;
    };
    const Case cases[] = {
        {"", folder + "/missing.png", true},
        {"", empty, true},
        {digest, file, true},
        {QString::fromStdString(digest).toUpper().toStdString(), file, false},
        {Md5("other bytes"), file, false},
        {digest + " ", file, false},
        {digest, folder + "/missing.png", false},
        {Md5(QByteArray()), empty, false},
        {digest, folder, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.passes, VerifyFileMd5(c.md5)(c.path)) << c.md5 << " " << c.path.toStdString();
}

TEST(PageImagePathTest, NamesFromTheServerStayOnePathPart)
{
    const QString root = DirectoryManagerImpl().GetCoursewareDirPath();
    EXPECT_EQ(root + "/cw-1/page_1.png", PageImagePath("cw-1", "page_1.png"));
    // Asking for the path also makes the courseware's folder.
    EXPECT_TRUE(QFileInfo(root + "/cw-1").isDir());
    // Each of these is tried as file name and as courseware id, since both come from outside and
    // both become part of the path. "x..png" is refused for the two dots alone, though it would
    // not leave the folder. A refusal is an empty path.
    const char* refused[] = {"", "..", "../x.png", "a/b.png", "a\\b.png", "/etc/passwd", "x..png", "c:x"};
    for (const char* name : refused) {
        EXPECT_TRUE(PageImagePath("cw-1", name).isEmpty()) << name;
        EXPECT_TRUE(PageImagePath(name, "page_1.png").isEmpty()) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/..png"));
}

class PageImageFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name serves as the courseware id, which gives each test a folder of its own
        // below the common root.
        uuid_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        test::HttpReply reply;
        reply.body = page_;
        reply.headers = {{"Content-Type", "image/png"}};
        stub_.On("/page.png", reply);
        place_ =
            DirectoryManagerImpl().GetCoursewareDirPath() + "/" + QString::fromStdString(uuid_) + "/p1.png";
    }

    std::string Fetch(const std::string& md5, Recorder* recorder = nullptr, bool async = false)
    {
        // The fetch object is gone when this returns. An asynchronous run therefore has to finish
        // without it.
        PageImageFetch fetch(stub_.Url("/page.png").toStdString(), uuid_, md5, "p1.png", recorder);
        return fetch.Run(async);
    }

    int Gets() const
    {
        int count = 0;
        // Only GETs are counted, so a request with another method does not change the number; the
        // comparison adds 1 or 0.
        for (const test::CapturedRequest& request : stub_.Requests())
            count += request.method == "GET";
        return count;
    }

    QStringList FolderFiles() const
    {
        // Hidden files are listed too, so a partial download under a dotted name would be noticed.
        return QDir(QFileInfo(place_).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }

    test::HttpStub stub_;
    // The length is given to match the literal: one byte for \x89 and twelve for "PNG page one"
    // make 13.
    QByteArray page_ = QByteArray("\x89PNG page one", 13);
    std::string uuid_;
    QString place_;
};

TEST_F(PageImageFetchTest, FetchedOnceThenKeptWhileItMatches)
{
    const CoursewareImgResponse first = Outcome(Fetch(Md5(page_)));
    EXPECT_FALSE(first.hasError) << first.message;
    EXPECT_EQ(place_.toStdString(), first.data.coursewarePath);
    EXPECT_EQ(uuid_, first.data.courseware_id);
    EXPECT_EQ(page_, ReadFile(place_));
    EXPECT_EQ(1, Gets());
    // All requests are compared from here on, not just GETs: the second fetch has a matching
    // digest and the third has none to check, and neither may contact the server.
    const int requests = stub_.Requests().size();

    EXPECT_FALSE(Outcome(Fetch(Md5(page_))).hasError);
    EXPECT_FALSE(Outcome(Fetch("")).hasError);
    EXPECT_EQ(requests, stub_.Requests().size());
    EXPECT_EQ(QStringList{"p1.png"}, FolderFiles());
}

TEST_F(PageImageFetchTest, MismatchIsFetchedAgainAndReplaced)
{
    ASSERT_TRUE(WriteFile(place_, "an older picture"));
    const CoursewareImgResponse outcome = Outcome(Fetch(Md5(page_)));
    EXPECT_FALSE(outcome.hasError) << outcome.message;
    EXPECT_EQ(1, Gets());
    EXPECT_EQ(page_, ReadFile(place_));
    EXPECT_EQ(QStringList{"p1.png"}, FolderFiles());
}

// The server's bytes do not match the digest, so they are dropped and the older picture stays. The
// error still names the path, where a file can therefore exist after a failure.
TEST_F(PageImageFetchTest, FailedCheckKeepsWhatWasThere)
{
    ASSERT_TRUE(WriteFile(place_, "an older picture"));
    const CoursewareImgResponse outcome = Outcome(Fetch(Md5("what the list promised")));
    EXPECT_TRUE(outcome.hasError);
    EXPECT_EQ("Integrity verify failed", outcome.message);
    EXPECT_EQ(place_.toStdString(), outcome.data.coursewarePath);
    EXPECT_EQ(QByteArray("an older picture"), ReadFile(place_));
    EXPECT_EQ(QStringList{"p1.png"}, FolderFiles());
}

TEST_F(PageImageFetchTest, TransferFailureLeavesNoFile)
{
    test::HttpReply gone;
    gone.status = 404;
    gone.body = "gone";
    // This reply takes the place of the one from SetUp for the same path.
    stub_.On("/page.png", gone);
    Recorder recorder;
    const CoursewareImgResponse outcome = Outcome(Fetch("", &recorder));
    EXPECT_TRUE(outcome.hasError);
    // A synchronous run reports twice: through its return value and once to the handler. The text
    // "gone" from the 404 page must not be stored as an image.
    ASSERT_EQ(1u, recorder.bodies.size());
    EXPECT_TRUE(Outcome(recorder.bodies[0]).hasError);
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(PageImageFetchTest, AsynchronousFetchReportsToItsHandler)
{
    Recorder recorder;
    // An asynchronous run returns an empty text at once; its outcome reaches the handler alone, so
    // a caller without one learns nothing.
    EXPECT_EQ("", Fetch(Md5(page_), &recorder, true));
    ASSERT_TRUE(test::WaitUntil([&] { return !recorder.bodies.empty(); }, 10000));
    EXPECT_FALSE(Outcome(recorder.bodies[0]).hasError);
    EXPECT_EQ(page_, ReadFile(place_));
}

TEST_F(PageImageFetchTest, TraversalNamesAreRefusedWithoutTraffic)
{
    const char* names[] = {"../escape.png", "..", "", "a/b.png", "a\\b.png"};
    for (const char* name : names) {
        Recorder recorder;
        PageImageFetch fetch(stub_.Url("/page.png").toStdString(), uuid_, "", name, &recorder);
        // A refused name gives no transfer at all. Run still answers with an error and tells the
        // handler once, so callers need no separate path for this case.
        EXPECT_EQ(nullptr, fetch.Transfer()) << name;
        const CoursewareImgResponse outcome = Outcome(fetch.Run(false));
        EXPECT_TRUE(outcome.hasError) << name;
        ASSERT_EQ(1u, recorder.bodies.size()) << name;
    }
    // The courseware id is held to the same rule, here without a handler, which Run has to accept.
    PageImageFetch by_uuid(stub_.Url("/page.png").toStdString(), "../cw", "", "p1.png", nullptr);
    EXPECT_TRUE(Outcome(by_uuid.Run(false)).hasError);
    EXPECT_TRUE(stub_.Requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DirectoryManagerImpl().GetCoursewareDirPath() + "/escape.png"));
}

}  // namespace
}  // namespace velqo
