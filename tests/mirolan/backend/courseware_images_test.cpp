// Page images, whole-courseware downloads and the preload against
// devserver: what is fetched, what is kept, and what is reported.

#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/courseware_preload.h"
#include "mirolan/session/user_manager.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/mirolan/backend/courseware_test_files.h"

#include "tools/devserver/dev_store.h"
#include "tools/devserver/seed_data.h"

#include "libbedrock/directory_manager.h"
#include "libcomms/role_type.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velqo::test {
namespace {

using Progress = std::tuple<int, int, QString>;

// SigPreloadCoursewareProgress as it reaches the test thread.
class ProgressRecorder {
public:
    // The context object lives on the test thread, so signals from workers are queued to it and
    // the vector needs no lock. It is declared after the vector and destroyed before it, which
    // cuts the connection while the vector still exists.
    ProgressRecorder() : context_(std::make_unique<QObject>())
    {
        QObject::connect(BackendServer::GetInstance(), &BackendServer::SigPreloadCoursewareProgress,
                         context_.get(),
                         [this](int index, int total, QString id) { all.emplace_back(index, total, id); });
    }
    // Keeps the order of arrival, which lets a test compare the result with an exact sequence even
    // when several coursewares load at once.
    std::vector<Progress> For(const QString& id) const
    {
        std::vector<Progress> mine;
        for (const Progress& progress : all) {
            if (std::get<2>(progress) == id)
                mine.push_back(progress);
        }
        return mine;
    }
    std::vector<Progress> all;

private:
    std::unique_ptr<QObject> context_;
};

// Builds the place where the facade is expected to keep a page: the courseware folder, then the
// courseware's uuid, then the image name.
QString PagePlace(const std::string& courseware, const std::string& name)
{
    return DirectoryManagerImpl().GetCoursewareDirPath() + "/" + QString::fromStdString(courseware) + "/" +
           QString::fromStdString(name);
}

// Each test starts as a logged-in teacher with an empty local courseware folder. The server's data
// is not reset between tests, so request counts are compared with an earlier value and added
// coursewares get fresh ids.
class CoursewareImagesTest : public BackendTest {
protected:
    void SetUp() override
    {
        LogInAs(kRoleTeacher);
        // This is the database file the server process works with, so rows added through store_
        // show up in its replies.
        store_.Open((Server().DataFolder() + "/devserver.sqlite").toStdString());
        // Pages left by an earlier test would otherwise count as present and suppress the
        // downloads this test expects.
        QDir(DirectoryManagerImpl().GetCoursewareDirPath()).removeRecursively();
    }

    // The seeded courseware's pages as the image list gives them.
    std::vector<CoursewareImage> SeededPages()
    {
        // The request is a blocking one (last argument false), so the reply is already recorded
        // when the call returns and no wait is needed.
        Received<CoursewareImgListResponse> list(&BackendServer::SigReqCoursewareImgListRet);
        BackendServer::GetInstance()->ReqCoursewareImgList(SeedData::kCourseware, false);
        EXPECT_EQ(1, list.Count());
        return list.Count() == 1 ? list.Last().data : std::vector<CoursewareImage>();
    }

    static int Hits(const CoursewareImage& image)
    {
        // The log holds request paths, so scheme, host and query are taken off the image URL
        // first. The count covers the server's whole log, not just this test.
        return RequestsTo(QUrl(QString::fromStdString(image.imageUrl)).path());
    }

    // A courseware of the teacher's whose pages are the seeded page files,
    // page i with digest md5s[i] (empty: the file's true digest).
    std::string AddCourseware(const std::vector<std::string>& md5s, uint64_t update_time = 1)
    {
        const std::vector<PageRow> seeded = store_.Pages(SeedData::kCourseware);
        // Copies the seeded row, so the fields not set below stay as the server expects them. The
        // seeded courseware must exist, as the result is dereferenced unchecked.
        CoursewareRow row = *store_.Courseware(SeedData::kCourseware);
        // Adding the counter to 100000000000 keeps the last group of the uuid at twelve digits:
        // the first courseware ends in 100000000001.
        row.uuid = "c0ffee00-0000-4000-8000-" + std::to_string(100000000000 + next_++);
        row.name = "pages of " + row.uuid;
        row.update_time = update_time;
        std::vector<PageRow> pages;
        for (std::size_t i = 0; i < md5s.size(); ++i) {
            // The seeded pages are used in turn. With three of them and five digests, pages 1 to 5
            // take files 1, 2, 3, 1 and 2.
            PageRow page = seeded[i % seeded.size()];
            page.image_uuid = row.uuid + "-p" + std::to_string(i + 1);
            page.courseware_uuid = row.uuid;
            page.page_no = static_cast<int>(i + 1);
            page.image_name = "page_" + std::to_string(i + 1) + ".png";
            // A digest that does not belong to the file makes the page fail its integrity check
            // after the download.
            if (!md5s[i].empty())
                page.md5 = md5s[i];
            pages.push_back(page);
        }
        // The page count in the row has to agree with the pages stored beside it.
        row.page_num = static_cast<uint32_t>(pages.size());
        store_.AddCourseware(row, pages);
        return row.uuid;
    }

    DevStore store_;
    static int next_;
};

// Static, because gtest builds a new fixture object for each test while the ids must stay distinct
// across them.
int CoursewareImagesTest::next_ = 1;

// The steps build on each other: each one starts from the file that the one before left at the
// same place, so they cannot be reordered.
TEST_F(CoursewareImagesTest, FetchedOnlyWhenMissingOrDifferent)
{
    const std::vector<CoursewareImage> pages = SeededPages();
    ASSERT_EQ(3u, pages.size());
    const CoursewareImage& page = pages[0];
    const QString place = PagePlace(page.coursewareUuid, page.imageName);
    Received<CoursewareImgResponse> replies(&BackendServer::SigReqCoursewareImgRet);
    Received<QString> progress(&BackendServer::SigDownloadProgress);
    BackendServer* facade = BackendServer::GetInstance();
    // Other tests fetch the same seeded page, so the count has to start from what the log already
    // holds.
    const int before = Hits(page);

    // Missing: fetched.
    ASSERT_TRUE(
        facade->ReqCoursewareImg(page.imageUrl, page.coursewareUuid, page.imageMd5, page.imageName, false));
    ASSERT_EQ(1, replies.Count());
    EXPECT_FALSE(replies.Last().hasError) << replies.Last().message;
    EXPECT_EQ(place.toStdString(), replies.Last().data.coursewarePath);
    // The server writes its log line once the answer is out: wait for it.
    ASSERT_TRUE(WaitUntil([&] { return Hits(page) > before; })) << "the server saw no request";
    // Read after the wait, so the log line of the first download is included and the next step can
    // demand an unchanged count.
    const int fetched = Hits(page);
    EXPECT_GT(progress.Count(), 0);

    // Matching: no request at all.
    facade->ReqCoursewareImg(page.imageUrl, page.coursewareUuid, page.imageMd5, page.imageName, false);
    // A page that is already in place is still answered with a reply; just the transfer is left
    // out.
    EXPECT_EQ(2, replies.Count());
    EXPECT_FALSE(replies.Last().hasError);
    EXPECT_EQ(fetched, Hits(page));

    // Different: fetched again and replaced.
    const QByteArray right = ReadFile(place);
    // The new content no longer matches the digest, which is what makes the facade fetch the page
    // again.
    ASSERT_TRUE(WriteFile(place, "a stale picture"));
    facade->ReqCoursewareImg(page.imageUrl, page.coursewareUuid, page.imageMd5, page.imageName, false);
    EXPECT_FALSE(replies.Last().hasError);
    EXPECT_TRUE(WaitUntil([&] { return Hits(page) > fetched; }));
    EXPECT_EQ(right, ReadFile(place));

    // No digest: whatever is there is kept.
    const int now = Hits(page);
    ASSERT_TRUE(WriteFile(place, "anything at all"));
    facade->ReqCoursewareImg(page.imageUrl, page.coursewareUuid, "", page.imageName, false);
    EXPECT_FALSE(replies.Last().hasError);
    EXPECT_EQ(now, Hits(page));
    EXPECT_EQ(QByteArray("anything at all"), ReadFile(place));

    // A digest the picture does not have: the error, and the place as it was.
    facade->ReqCoursewareImg(page.imageUrl, page.coursewareUuid, std::string(32, '0'), page.imageName, false);
    // The error must not cost the user the earlier file: what stood at the place before the call
    // is still there after it.
    EXPECT_TRUE(replies.Last().hasError);
    EXPECT_EQ("Integrity verify failed", replies.Last().message);
    EXPECT_EQ(QByteArray("anything at all"), ReadFile(place));
    // Hidden files are listed as well, so a partial download left behind under another name would
    // show up here.
    EXPECT_EQ(QStringList{QString::fromStdString(page.imageName)},
              QDir(QFileInfo(place).absolutePath()).entryList(QDir::Files | QDir::Hidden));
}

TEST_F(CoursewareImagesTest, AsynchronousPageAndRanges)
{
    const std::vector<CoursewareImage> pages = SeededPages();
    ASSERT_EQ(3u, pages.size());
    Received<CoursewareImgResponse> replies(&BackendServer::SigReqCoursewareImgRet);
    BackendServer* facade = BackendServer::GetInstance();
    EXPECT_TRUE(facade->ReqCoursewareImg(pages[0].imageUrl, pages[0].coursewareUuid, pages[0].imageMd5,
                                         pages[0].imageName, true));
    // The worker's signal is queued to this thread, so nothing can arrive until WaitFor runs the
    // event loop.
    EXPECT_EQ(0, replies.Count());
    ASSERT_TRUE(replies.WaitFor(1));

    Courseware courseware;
    courseware.coursewareUuid = SeedData::kCourseware;
    courseware.coursewareImages = pages;
    // The counts fit a range that starts at index 0 and leaves its end out: (1, 1) asks for
    // nothing and (1, 3) for pages[1] and pages[2]. With the single page fetched above that makes
    // three replies.
    EXPECT_TRUE(facade->ReqCoursewareImages(courseware, 1, 1));
    EXPECT_TRUE(facade->ReqCoursewareImages(courseware, 1, 3));
    ASSERT_TRUE(replies.WaitFor(3));
    // Settling before the second count lets a surplus reply arrive and fail the test.
    Settle();
    EXPECT_EQ(3, replies.Count());
    for (const CoursewareImage& page : pages)
        EXPECT_TRUE(QFileInfo::exists(PagePlace(page.coursewareUuid, page.imageName))) << page.imageName;
}

TEST_F(CoursewareImagesTest, NamesThatLeaveTheFolderAreRefused)
{
    const std::vector<CoursewareImage> pages = SeededPages();
    ASSERT_FALSE(pages.empty());
    Received<CoursewareImgResponse> replies(&BackendServer::SigReqCoursewareImgRet);
    BackendServer* facade = BackendServer::GetInstance();
    const int before = Hits(pages[0]);
    // A parent step, a bare parent, an empty name and both kinds of separator. The backslash is
    // refused too, although it is an ordinary character in a Linux file name.
    const char* names[] = {"../escape.png", "..", "", "sub/page.png", "sub\\page.png"};
    for (const char* name : names) {
        EXPECT_FALSE(facade->ReqCoursewareImg(pages[0].imageUrl, pages[0].coursewareUuid, "", name, false))
            << name;
        EXPECT_TRUE(replies.Last().hasError) << name;
    }
    EXPECT_FALSE(facade->ReqCoursewareImg(pages[0].imageUrl, "../elsewhere", "", "page.png", false));
    EXPECT_FALSE(facade->ReqCoursewareImg("", pages[0].coursewareUuid, "", "page.png", false));
    // Seven page requests are refused but six replies arrive: the five names give one each, and
    // just one of the two calls after the loop does.
    EXPECT_EQ(6, replies.Count());
    // The refusals come before any transfer, so the server's count for the page stays where it
    // was.
    EXPECT_EQ(before, Hits(pages[0]));
    EXPECT_FALSE(facade->DownloadCourseware("../elsewhere"));
    EXPECT_FALSE(facade->PreloadCourseware("a/b"));
    EXPECT_FALSE(QFileInfo::exists(DirectoryManagerImpl().GetUserDataDirPath() + "/escape.png"));
}

TEST_F(CoursewareImagesTest, EveryPageIsReportedInOrderFailedOrNot)
{
    const std::string bad(32, 'f');
    // Pages 2 and 4 get a digest that their files do not have, so failures lie between successes
    // and a loader that stops at the first one would be noticed.
    const std::string id = AddCourseware({"", bad, "", bad, ""});
    ProgressRecorder progress;
    EXPECT_TRUE(BackendServer::GetInstance()->DownloadCourseware(id));
    ASSERT_TRUE(WaitUntil([&] { return progress.For(QString::fromStdString(id)).size() == 5; }, 30000));
    const QString qid = QString::fromStdString(id);
    // Each entry holds the page number counted from 1, the total and the courseware id. Progress
    // means that a page was dealt with, not that it was stored, as the file checks below show.
    EXPECT_EQ((std::vector<Progress>{{1, 5, qid}, {2, 5, qid}, {3, 5, qid}, {4, 5, qid}, {5, 5, qid}}),
              progress.For(qid));
    for (int page : {1, 3, 5})
        EXPECT_TRUE(QFileInfo::exists(PagePlace(id, "page_" + std::to_string(page) + ".png"))) << page;
    for (int page : {2, 4})
        EXPECT_FALSE(QFileInfo::exists(PagePlace(id, "page_" + std::to_string(page) + ".png"))) << page;
}

TEST_F(CoursewareImagesTest, ListThatCannotBeHadReportsNothing)
{
    ProgressRecorder progress;
    // No courseware made by AddCourseware can have this id, since theirs end in digits. The call
    // still returns true: it says that the work was started, and the failure shows just as missing
    // progress.
    EXPECT_TRUE(BackendServer::GetInstance()->DownloadCourseware("c0ffee00-0000-4000-8000-ffffffffffff"));
    Settle();
    EXPECT_TRUE(progress.all.empty());
}

TEST_F(CoursewareImagesTest, PreloadTakesTheTwoNewest)
{
    // Later than any courseware made before, also by an earlier run.
    const uint64_t base = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 1000000;
    // Added in the order 5, 9, 7, so that neither the first two nor the last two rows are the
    // right answer. One page each means one progress signal per courseware.
    const std::string at5 = AddCourseware({""}, base + 5);
    const std::string at9 = AddCourseware({""}, base + 9);
    const std::string at7 = AddCourseware({""}, base + 7);
    ProgressRecorder progress;
    EXPECT_TRUE(BackendServer::GetInstance()->PreloadCoursewares());
    ASSERT_TRUE(WaitUntil([&] { return progress.all.size() == 2; }, 30000));
    // The wait above ends at two signals; settling and counting again would expose a third
    // download.
    Settle();
    EXPECT_EQ(1u, progress.For(QString::fromStdString(at9)).size());
    EXPECT_EQ(1u, progress.For(QString::fromStdString(at7)).size());
    EXPECT_TRUE(progress.For(QString::fromStdString(at5)).empty());
    EXPECT_EQ(2u, progress.all.size());
}

TEST_F(CoursewareImagesTest, PreloadWithoutAListDownloadsNothing)
{
    LoginResponse stranger;
    // The token is replaced on the client's side alone, so the server does not know it and the
    // courseware list cannot be had.
    stranger.data.token = "not-a-token-of-this-server";
    UserManager::GetInstance()->SetUserInfo(stranger);
    ProgressRecorder progress;
    {
        // The recorder has to live until Settle is through, because the message is written while
        // the preload runs and not when the call returns.
        DebugLines debug;
        EXPECT_TRUE(BackendServer::GetInstance()->PreloadCoursewares());
        Settle();
        EXPECT_TRUE(debug.Saw("preload failed: get information fail"));
    }
    EXPECT_TRUE(progress.all.empty());
}

TEST_F(CoursewareImagesTest, SessionStoreDownloadsItsCoursewaresPages)
{
    const std::vector<CoursewareImage> pages = SeededPages();
    ASSERT_EQ(3u, pages.size());
    // The image list reply has put the pages into the store.
    UserManager* store = UserManager::GetInstance();
    Received<CoursewareImgResponse> replies(&BackendServer::SigReqCoursewareImgRet);
    store->DownloadCoursewareImages(SeedData::kCourseware);
    // The blocking variant has answered for its three pages by the time it returns.
    EXPECT_EQ(3, replies.Count());
    for (const CoursewareImage& page : pages)
        EXPECT_TRUE(QFileInfo::exists(PagePlace(page.coursewareUuid, page.imageName))) << page.imageName;

    // Emptied so that the files found after the second pass can only come from the asynchronous
    // download.
    QDir(DirectoryManagerImpl().GetCoursewareDirPath()).removeRecursively();
    store->DownloadCoursewareImagesAsync(SeedData::kCourseware);
    ASSERT_TRUE(replies.WaitFor(6));
    for (const CoursewareImage& page : pages)
        EXPECT_TRUE(QFileInfo::exists(PagePlace(page.coursewareUuid, page.imageName))) << page.imageName;

    // An unknown id and an empty one are ignored without a reply, so the count stays at three plus
    // three.
    store->DownloadCoursewareImages("no-such-courseware");
    store->DownloadCoursewareImagesAsync("");
    Settle();
    EXPECT_EQ(6, replies.Count());
}

// Needs no server or session: NewestCoursewares works on the list it is given.
TEST(NewestCoursewaresTest, LargestUpdateTimeFirst)
{
    auto make = [](const char* id, uint64_t time) {
        Courseware courseware;
        courseware.coursewareUuid = id;
        courseware.updateTime = time;
        return courseware;
    };
    // The input is in neither rising nor falling order, so the result 9, 7 shows that the list is
    // sorted before it is cut to two.
    const auto newest = NewestCoursewares({make("five", 5), make("nine", 9), make("seven", 7)}, 2);
    ASSERT_EQ(2u, newest.size());
    EXPECT_EQ("nine", newest[0].coursewareUuid);
    EXPECT_EQ("seven", newest[1].coursewareUuid);
    // Compared as unsigned 64-bit numbers; fewer than asked for are all kept.
    const auto big = NewestCoursewares({make("small", 1), make("huge", 0xFFFFFFFFFFFFFFFFULL)}, 2);
    // Read as a signed number the large value would be -1 and come after 1.
    EXPECT_EQ("huge", big[0].coursewareUuid);
    EXPECT_EQ(1u, NewestCoursewares({make("only", 3)}, 2).size());
}

}  // namespace
}  // namespace velqo::test
