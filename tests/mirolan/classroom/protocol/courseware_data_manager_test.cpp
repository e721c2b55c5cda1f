/*
 * Checks one courseware entry: its list of page images, the current page, the strokes kept for
 * each page and the fetching of page images. Strokes are drawn on or added to a real PaintArea,
 * and turning a page moves them between that board and the entry's store. Strokes are held by
 * shared pointer, so many checks compare identity and not just equal content. The image tests go
 * through the BackendServer singleton to a local HTTP stub and count its requests, to tell a
 * download from a picture taken from disk.
 */
#include "mirolan/classroom/protocol/courseware_data_manager.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/reply_metatypes.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "tests/support/http_stub.h"
#include "tests/support/wait_until.h"

#include "libbedrock/api/courseware_replies.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

// Page n is named "n.png" and is 400 + n wide, so an entry width of 400 can only have come from
// page 0. Without url_base the pages have no address, which is enough for the stroke tests.
std::vector<CoursewareImage> Pages(const std::string& id, int count, const std::string& url_base = "")
{
    std::vector<CoursewareImage> pages;
    for (int page = 0; page < count; ++page) {
        const std::string name = std::to_string(page) + ".png";
        pages.emplace_back("img-" + std::to_string(page), id, url_base.empty() ? "" : url_base + name,
                           400 + page, 300, "", name);
    }
    return pages;
}

// Encodes a real, tiny picture in memory, so that the stub answers with bytes that decode as an
// image. The buffer writes straight into bytes, which therefore holds the whole file when it is
// returned.
QByteArray PngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CoursewareDataManagerTest : public ::testing::Test {
protected:
    // The board is 200 by 150, half the 400 by 300 of page 0, so page and board coordinates are
    // not the same here.
    void SetUp() override
    {
        area_.SetBoardSize(200, 150);
        entry_.SetPaintArea(&area_);
    }

    // One own stroke on the board, as a mouse drag makes it.
    PaintStrokePtr Draw(int y)
    {
        // Press, move and release together complete one stroke. The pointer returned is the
        // board's own object, which lets a test recognise that very stroke after page turns.
        QImage* layer = area_.GetPaintWidget()->GetLayer();
        area_.MousePressEvent(QPoint(10, y), QPoint(10, y), layer);
        area_.MouseMoveEvent(QPoint(40, y + 5), layer);
        area_.MouseReleaseEvent(QPoint(60, y + 10), layer);
        return area_.GetLastSelfDraw();
    }

    // The entry is given a pointer to area_, so area_ is declared first and is destroyed after the
    // entry.
    PaintArea area_;
    CoursewareDataManager entry_;
};

TEST_F(CoursewareDataManagerTest, ImageListSetsSizeIdAndPages)
{
    // An entry without pages reports page 0 as loaded; once a list is set, pages count as not
    // loaded until marked, and so do the numbers just outside the list, -1 and 3.
    EXPECT_TRUE(entry_.IsPageLoaded(0));  // nothing registered yet
    entry_.SetImageList({});
    EXPECT_EQ(0, entry_.GetPageCount());
    EXPECT_TRUE(entry_.GetCurrentImageUrl().isEmpty());

    entry_.SetImageList(Pages("cw-1", 3, "http://h/a/"));
    EXPECT_EQ(3, entry_.GetPageCount());
    EXPECT_EQ(0, entry_.GetCurrentPage());
    EXPECT_EQ("cw-1", entry_.GetId());
    EXPECT_EQ(400, entry_.GetWidth());
    EXPECT_EQ(300, entry_.GetHeight());
    EXPECT_EQ(QStringLiteral("http://h/a/0.png"), entry_.GetCurrentImageUrl());
    EXPECT_TRUE(entry_.IsCurrentImageUrl(QStringLiteral("http://h/a/0.png")));
    EXPECT_FALSE(entry_.IsCurrentImageUrl(QStringLiteral("http://h/a/1.png")));
    for (int page = -1; page <= 3; ++page)
        EXPECT_FALSE(entry_.IsPageLoaded(page)) << page;
    entry_.SetPageLoaded(1, true);
    EXPECT_TRUE(entry_.IsPageLoaded(1));
    // The path on disk is made from the courseware id and the page's file name, so two coursewares
    // can both have a "2.png".
    EXPECT_EQ(CoursewaresManager::GetLocalImagePath("cw-1", "2.png"), entry_.GetPageImagePath(2));
}

TEST_F(CoursewareDataManagerTest, PageMovesStayInsideThePages)
{
    CoursewareDataManager empty;
    empty.SetPaintArea(&area_);
    // With no pages even 0 is out of range, so each kind of move has to refuse it.
    for (const int page : {-1, 0, 1}) {
        EXPECT_FALSE(empty.GoToPage(page)) << page;
        EXPECT_FALSE(empty.SelectPage(page)) << page;
        EXPECT_FALSE(empty.ShowWhiteBoardPage(page)) << page;
    }
    EXPECT_FALSE(empty.NextPage());
    EXPECT_FALSE(empty.PrevPage());

    entry_.SetImageList(Pages("wb", 5));
    // Five pages allow 0 to 4. A refused move must also leave the current page as it was, not
    // clamp it to the nearest end.
    for (const int page : {-1, 5, 6}) {
        EXPECT_FALSE(entry_.GoToPage(page)) << page;
        EXPECT_FALSE(entry_.SelectPage(page)) << page;
        EXPECT_FALSE(entry_.ShowWhiteBoardPage(page)) << page;
        EXPECT_EQ(0, entry_.GetCurrentPage());
    }
    EXPECT_FALSE(entry_.PrevPage());
    // The last page is reachable directly, but stepping on from it fails and does not wrap round
    // to page 0.
    EXPECT_TRUE(entry_.ShowWhiteBoardPage(4));
    EXPECT_FALSE(entry_.NextPage());
    EXPECT_EQ(4, entry_.GetCurrentPage());
    EXPECT_TRUE(entry_.SelectPage(2));
    EXPECT_EQ(2, entry_.GetCurrentPage());
}

TEST_F(CoursewareDataManagerTest, CoursewareStrokesSurviveTurningPages)
{
    entry_.SetImageList(Pages("cw-1", 5));
    const PaintStrokePtr on_page_0 = Draw(20);
    // GoToPage has to store the strokes of the page being left, because the board is wiped right
    // afterwards and nothing else holds them for page 0.
    ASSERT_TRUE(entry_.GoToPage(2));
    area_.ClearAllDraw();  // as the presenter does when the page image arrives
    entry_.ShowPageStrokes(2);
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    const PaintStrokePtr on_page_2 = Draw(80);

    ASSERT_TRUE(entry_.GoToPage(0));
    area_.ClearAllDraw();
    entry_.ShowPageStrokes(0);
    // Page 0 gets back its own stroke only: the one drawn on page 2 was stored under page 2 and
    // must not follow.
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_page_0}, area_.GetSelfDraws());

    ASSERT_TRUE(entry_.GoToPage(2));
    area_.ClearAllDraw();
    entry_.ShowPageStrokes(2);
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_page_2}, area_.GetSelfDraws());
}

TEST_F(CoursewareDataManagerTest, WhiteboardPagesRedrawTheirStrokes)
{
    entry_.SetImageList(Pages("whiteboard", 3));
    // Unlike the courseware route above, this one call stores the old page's strokes, empties the
    // board and draws the new page's, so the test clears nothing itself.
    ASSERT_TRUE(entry_.ShowWhiteBoardPage(0));
    EXPECT_EQ(400, area_.GetDrawWidth());
    const PaintStrokePtr first = Draw(20);
    const PaintStrokePtr second = Draw(60);
    ASSERT_TRUE(entry_.ShowWhiteBoardPage(2));
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    ASSERT_TRUE(entry_.ShowWhiteBoardPage(0));
    // Both strokes return in the order they were drawn, and the entry's list for the page agrees
    // with the board.
    EXPECT_EQ((std::vector<PaintStrokePtr>{first, second}), area_.GetSelfDraws());
    EXPECT_EQ((std::vector<PaintStrokePtr>{first, second}), entry_.GetCurrentPageStrokes());
}

TEST_F(CoursewareDataManagerTest, SavingKeepsOrEmptiesTheStoredStrokes)
{
    // The board's strokes are the own ones and those received from the
    // other members: a page keeps all of them.
    struct Case {
        bool own_stroke;
        bool received_stroke;
        bool force;
        const char* kept;  // "stored", "board" or "none"
    };
    // Anything on the board replaces the stored strokes, with or without force. The flag matters
    // only for an empty board: without it the stored strokes stay, with it the page is emptied.
    const Case cases[] = {
        {true, false, false, "board"}, {true, false, true, "board"}, {false, true, false, "board"},
        {false, true, true, "board"},  {true, true, false, "board"}, {false, false, false, "stored"},
        {false, false, true, "none"},
    };
    for (const Case& c : cases) {
        CoursewareDataManager entry;
        entry.SetPaintArea(&area_);
        entry.SetImageList(Pages("cw", 2));
        // The board is shared by all cases, so strokes of the previous case must go before this
        // one is set up.
        area_.ClearAllDraw();
        const auto stored = std::make_shared<PaintStroke>();
        // The stroke goes to page 1 while the entry is still on page 0, so it is in the store but
        // not on the board.
        entry.AddPageStroke(1, stored);
        const PaintStrokePtr drawn = c.own_stroke ? Draw(30) : nullptr;
        const PaintStrokePtr received = c.received_stroke ? std::make_shared<PaintStroke>() : nullptr;
        if (received)
            area_.AddOtherDraw(received);
        entry.SaveStrokes(1, c.force);
        const std::string kept = c.kept;
        std::vector<PaintStrokePtr> expected;
        if (kept == "board") {
            // Own strokes are expected before received ones, whichever of the two are present.
            for (const PaintStrokePtr& stroke : {drawn, received})
                if (stroke)
                    expected.push_back(stroke);
        } else if (kept == "stored") {
            expected = {stored};
        }
        EXPECT_EQ(expected, entry.GetPageStrokes(1)) << c.own_stroke << c.received_stroke << c.force;
    }
}

TEST_F(CoursewareDataManagerTest, AMembersStrokesComeBackWithTheirPage)
{
    // A member's strokes on page 0, the board moved to page 1 and back: they
    // are on the board again and in what the page sends to the others.
    entry_.SetImageList(Pages("cw", 2));
    const auto received = std::make_shared<PaintStroke>();
    area_.AddOtherDraw(received);
    ASSERT_TRUE(entry_.ShowWhiteBoardPage(1));
    EXPECT_TRUE(area_.GetOtherDraws().empty());
    ASSERT_TRUE(entry_.ShowWhiteBoardPage(0));
    // The stroke left the board as another member's and comes back in the own list: the page's
    // store does not keep the two kinds apart.
    EXPECT_EQ(std::vector<PaintStrokePtr>{received}, area_.GetSelfDraws());
    EXPECT_EQ(std::vector<PaintStrokePtr>{received}, entry_.GetCurrentPageStrokes());
}

// A page handed over by a member adds what this side lacks and removes
// nothing this side holds; what both hold is held once.
TEST_F(CoursewareDataManagerTest, MergingAPageKeepsWhatTheSenderLacked)
{
    entry_.SetImageList(Pages("cw", 2));
    // Strokes built from the same x are equal in content but are separate objects, as they would
    // be when they arrive from another member.
    auto stroke_at = [](int x) {
        auto stroke = std::make_shared<PaintStroke>();
        stroke->context.draw_mode = "01";
        stroke->points = {QPoint(x, 10), QPoint(x + 20, 30)};
        return stroke;
    };
    const auto own = stroke_at(100);
    const auto both = stroke_at(200);
    entry_.AddPageStroke(1, own);
    entry_.AddPageStroke(1, both);
    // The sender lacks own, holds its copy of both (a pixel off, as scaling
    // leaves it) and one stroke of its own, twice.
    const auto theirs = stroke_at(300);
    const auto their_copy_of_both = stroke_at(201);
    // Three strokes come in and two are added: the copy at 201 is taken for the one held at 200,
    // while both strokes at 300 go in. With the two already held, that makes 4.
    EXPECT_EQ(entry_.MergePageStrokes(1, {their_copy_of_both, theirs, stroke_at(300)}), 2);
    EXPECT_EQ(entry_.GetPageStrokes(1).size(), 4u);
    EXPECT_EQ(entry_.GetPageStrokes(1)[0], own) << "nothing held goes, its order stays";
    EXPECT_EQ(entry_.GetPageStrokes(1)[1], both);
    // The same page again adds nothing.
    EXPECT_EQ(entry_.MergePageStrokes(1, {their_copy_of_both, theirs, stroke_at(300)}), 0);
    EXPECT_EQ(entry_.GetPageStrokes(1).size(), 4u);
    // An empty page removes nothing; a page outside the entry is ignored.
    EXPECT_EQ(entry_.MergePageStrokes(1, {}), 0);
    EXPECT_EQ(entry_.GetPageStrokes(1).size(), 4u);
    EXPECT_EQ(entry_.MergePageStrokes(2, {theirs}), 0);
}

TEST_F(CoursewareDataManagerTest, StrokeOperationsIgnorePagesOutsideTheEntry)
{
    entry_.SetImageList(Pages("cw", 3));
    const auto stroke = std::make_shared<PaintStroke>();
    for (const int page : {-1, 3, 100})
        entry_.AddPageStroke(page, stroke);
    // Page 1 is the only one of these numbers inside the entry, so its list must hold exactly this
    // one stroke and none of the three before it.
    entry_.AddPageStroke(1, stroke);
    EXPECT_EQ(std::vector<PaintStrokePtr>{stroke}, entry_.GetPageStrokes(1));
    EXPECT_TRUE(entry_.GetPageStrokes(3).empty());

    // Drawn while page 0 is shown. It tells whether a clear that should miss, through a bad number
    // or another page, reaches the board by mistake.
    const PaintStrokePtr shown = Draw(40);
    for (const int page : {-1, 3, 100})
        entry_.ClearPageStrokes(page);
    EXPECT_EQ(std::vector<PaintStrokePtr>{shown}, area_.GetSelfDraws());

    entry_.ClearPageStrokes(1);  // not the shown page: the board stays
    EXPECT_TRUE(entry_.GetPageStrokes(1).empty());
    EXPECT_EQ(std::vector<PaintStrokePtr>{shown}, area_.GetSelfDraws());

    entry_.AddPageStroke(0, stroke);
    entry_.ClearPageStrokes(0);  // the shown page: the board is cleared too
    EXPECT_TRUE(entry_.GetPageStrokes(0).empty());
    EXPECT_TRUE(area_.GetSelfDraws().empty());
}

TEST_F(CoursewareDataManagerTest, CopiesShareStrokesAndTheLastReceivedOneIsACopy)
{
    entry_.SetImageList(Pages("cw", 2));
    const auto stroke = std::make_shared<PaintStroke>();
    entry_.AddPageStroke(0, stroke);
    // Copying an entry copies the pointers and not the strokes, so a change made to a stroke
    // through one entry is visible through the other.
    const CoursewareDataManager copy = entry_;
    EXPECT_EQ(stroke, copy.GetPageStrokes(0).front());

    PaintStroke received;
    received.SetPoints({QPoint(1, 2), QPoint(3, 4)});
    received.SetText(QStringLiteral("文字"));
    received.context.draw_mode = "05";
    entry_.SetLastReceivedStroke(received);
    const PaintStrokePtr kept = entry_.GetLastReceivedStroke();
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(received.GetPoints(), kept->GetPoints());
    EXPECT_EQ(received.GetText(), kept->GetText());
    EXPECT_EQ("05", kept->context.draw_mode);
    // Changing the caller's stroke afterwards must leave the kept one alone; here, unlike with
    // page strokes, the entry holds an object of its own.
    received.SetText(QStringLiteral("changed"));
    EXPECT_EQ(QStringLiteral("文字"), kept->GetText());
}

class PageImageTest : public CoursewareDataManagerTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it connects the entry to the board, which turning
        // pages needs.
        CoursewareDataManagerTest::SetUp();
        test::HttpReply page;
        page.body = PngBytes();
        stub_.On("/cw/page/0.png", page);
        stub_.On("/cw/page/1.png", page);
        // The object's address goes into the id, and so into the image paths, to keep these files
        // apart from those of other coursewares.
        id_ = "cw-" + std::to_string(reinterpret_cast<uintptr_t>(this));
        entry_.SetImageList(Pages(id_, 2, stub_.Url("/cw/page/").toStdString()));
        // An address can come up again in a later run, so a leftover file is removed; otherwise
        // the first showing might not need a download. The paths exist only once the image list is
        // set.
        QFile::remove(entry_.GetPageImagePath(0));
        QFile::remove(entry_.GetPageImagePath(1));
    }

    // Waits for the reply of the page's image and returns it.
    CoursewareImgResponse WaitForPage(QSignalSpy& replies, int page)
    {
        const std::string url = entry_.GetImages()[static_cast<size_t>(page)].imageUrl;
        CoursewareImgResponse found;
        // The server object is shared, so the spy may also hold replies for other pages; the
        // address picks out the right one. On a timeout the expectation fails and an empty
        // response is returned. The spy must be created before the page is requested.
        EXPECT_TRUE(test::WaitUntil([&] {
            for (const QList<QVariant>& reply : replies) {
                const auto response = reply.at(0).value<CoursewareImgResponse>();
                if (response.data.coursewareUrl == url) {
                    found = response;
                    return true;
                }
            }
            return false;
        }));
        return found;
    }

    // Downloads (GET requests) of path so far.
    int Fetches(const QByteArray& path) const
    {
        int count = 0;
        for (const test::CapturedRequest& request : stub_.Requests())
            count += request.method == "GET" && request.path == path ? 1 : 0;
        return count;
    }

    test::HttpStub stub_;
    std::string id_;
};

TEST_F(PageImageTest, AMissingPageIsFetchedAndADownloadedOneShownFromDisk)
{
    // The spy is in place before the page turn, since a picture already on disk is answered within
    // the call itself.
    QSignalSpy replies(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgRet);
    ASSERT_TRUE(entry_.GoToPage(1));
    const CoursewareImgResponse fetched = WaitForPage(replies, 1);
    EXPECT_FALSE(fetched.hasError);
    EXPECT_EQ(entry_.GetPageImagePath(1).toStdString(), fetched.data.coursewarePath);
    EXPECT_TRUE(QFileInfo(entry_.GetPageImagePath(1)).isFile());
    EXPECT_EQ(1, Fetches("/cw/page/1.png"));

    // The presenter marks it loaded; showing it again takes it from disk,
    // by the same road, without asking the server.
    entry_.SetPageLoaded(1, true);
    replies.clear();
    ASSERT_TRUE(entry_.GoToPage(0));
    // Page 0's reply is awaited and then cleared, so that it cannot arrive late and spoil the
    // count of replies for page 1.
    WaitForPage(replies, 0);
    replies.clear();
    ASSERT_TRUE(entry_.GoToPage(1));
    // No waiting here: the reply for a picture on disk must already be there when GoToPage
    // returns, with the same fields as a downloaded one.
    ASSERT_EQ(1, replies.size());  // emitted at once
    const auto cached = replies.at(0).at(0).value<CoursewareImgResponse>();
    EXPECT_FALSE(cached.hasError);
    EXPECT_EQ(entry_.GetImages()[1].imageUrl, cached.data.coursewareUrl);
    EXPECT_EQ(entry_.GetPageImagePath(1).toStdString(), cached.data.coursewarePath);
    EXPECT_EQ(id_, cached.data.courseware_id);
    // The count is still 1 after page 1 was shown twice, which proves that the second showing did
    // not reach the server.
    EXPECT_EQ(1, Fetches("/cw/page/1.png"));
    EXPECT_EQ(1, Fetches("/cw/page/0.png"));
}

TEST_F(PageImageTest, ADeletedPageImageIsFetchedAgain)
{
    QSignalSpy replies(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgRet);
    entry_.ShowCourseImage(0);
    WaitForPage(replies, 0);
    entry_.SetPageLoaded(0, true);
    // The page is still marked as loaded but its file is gone, so the mark alone is no longer
    // enough to show it.
    ASSERT_TRUE(QFile::remove(entry_.GetPageImagePath(0)));

    replies.clear();
    entry_.ShowCourseImage(0);
    // Showing the page must check the disk and drop the stale mark at once, before the new
    // download has been awaited. Two requests in all then confirm the second fetch.
    EXPECT_FALSE(entry_.IsPageLoaded(0));
    EXPECT_FALSE(WaitForPage(replies, 0).hasError);
    EXPECT_TRUE(QFileInfo(entry_.GetPageImagePath(0)).isFile());
    EXPECT_EQ(2, Fetches("/cw/page/0.png"));
}

}  // namespace
}  // namespace velqo
