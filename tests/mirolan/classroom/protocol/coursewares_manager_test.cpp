/*
 * Exercises a registry of open boards, in which whiteboard tabs are pages of one entry and each
 * courseware has an entry of its own, together with a real paint area. Most tests go through a
 * fixture that turns short text scripts into registry calls and then compare open counts, the
 * current entry and the strokes kept per page. Strokes pass between the paint area and the page
 * lists when another page is opened or the shown one is saved, so the order of drawing, saving and
 * opening matters. The tests at the end need no fixture and check local image paths and the
 * process-wide instance.
 */
#include "mirolan/classroom/protocol/coursewares_manager.h"

#include "libbedrock/directory_manager.h"
#include "mirolan/board/paint_widget.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velqo {
namespace {

const std::string kWhiteBoard = "whiteboard";

CoursewareImage Blank()
{
    // 320 by 240 differs from the 200 by 150 board that the fixture sets, so a draw width of 320
    // later shows that the page's own size reached the paint area.
    return CoursewareImage("", kWhiteBoard, "", 320, 240, "", "");
}

// A courseware entry of pages with the given image addresses.
CoursewareDataManager CoursewareEntry(const std::string& id, const std::vector<std::string>& urls = {"", ""})
{
    std::vector<CoursewareImage> pages;
    // The default two empty addresses give pages i0 and i1 with files 0.png and 1.png, so index 1
    // is the last page of such a courseware and index 7 is out of range.
    for (size_t page = 0; page < urls.size(); ++page)
        pages.emplace_back("i" + std::to_string(page), id, urls[page], 500, 400, "",
                           std::to_string(page) + ".png");
    CoursewareDataManager entry;
    entry.SetImageList(pages);
    return entry;
}

class CoursewaresManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area_.SetBoardSize(200, 150);
        registry_.SetPaintArea(&area_);
    }

    // Runs a script of steps: "wb<n>" opens whiteboard tab n, "cw:<id>" a
    // courseware, "close<n>" closes whiteboard tab n, "rm:<id>" removes a
    // courseware, "max<n>" sets the limit.
    void Run(const std::string& script)
    {
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            // rfind from position 0 can match only at the start of the step, which makes it a
            // prefix test. std::stoi takes a sign, so "wb-1" and "close-1" hand -1 to the
            // registry, and it throws when no number follows.
            if (step.rfind("wb", 0) == 0)
                registry_.AddWhiteBoard(Blank(), kWhiteBoard, std::stoi(step.substr(2)));
            else if (step.rfind("cw:", 0) == 0)
                registry_.AddCourseware(step.substr(3), CoursewareEntry(step.substr(3)));
            else if (step.rfind("close", 0) == 0)
                registry_.CloseWhiteBoard(kWhiteBoard, std::stoi(step.substr(5)));
            else if (step.rfind("rm:", 0) == 0)
                registry_.RemoveCourseware(step.substr(3));
            else if (step.rfind("max", 0) == 0)
                registry_.SetMaxBoards(std::stoi(step.substr(3)));
            else
                ADD_FAILURE() << "unknown step " << step;
        }
    }

    // Draws one stroke from (10, y) by way of (40, y + 5) to (60, y + 10) and returns the stroke
    // that the paint area recorded. Tests compare these pointers, so a match means the very same
    // stroke object, not one that looks alike.
    PaintStrokePtr Draw(int y)
    {
        QImage* layer = area_.GetPaintWidget()->GetLayer();
        area_.MousePressEvent(QPoint(10, y), QPoint(10, y), layer);
        area_.MouseMoveEvent(QPoint(40, y + 5), layer);
        area_.MouseReleaseEvent(QPoint(60, y + 10), layer);
        return area_.GetLastSelfDraw();
    }

    // Declared before registry_, which is given its address in SetUp: members are destroyed in
    // reverse order, so the paint area outlives the registry that points to it.
    PaintArea area_;
    CoursewaresManager registry_;
};

TEST_F(CoursewaresManagerTest, TheLimitCountsWhiteboardsAndCoursewaresTogether)
{
    struct Case {
        const char* script;
        int open;
        int coursewares;
        int whiteboards;
    };
    // Each row gives a script and the counts expected after it. With the default limit of three,
    // "wb0 cw:a cw:b cw:c" refuses c, a repeated cw:a takes no second place, and tab 3 does not
    // exist because tabs run from 0 to 2. After "wb0 wb1 cw:a max2 close1" two boards are still
    // open, so wb1 is refused; closing tab 0 as well leaves one, and wb1 is let in.
    const Case cases[] = {
        {"wb0", 1, 0, 1},
        {"wb0 cw:a cw:b", 3, 2, 1},
        {"wb0 cw:a cw:b cw:c", 3, 2, 1},
        {"wb0 cw:a cw:b wb1", 3, 2, 1},
        {"wb0 wb1 wb2 cw:a", 3, 0, 3},
        {"wb0 cw:a cw:a", 2, 1, 1},
        {"wb0 wb3", 1, 0, 1},
        {"wb0 cw:a close0", 1, 1, 0},
        {"wb0 cw:a close3 close-1 wb-1", 2, 1, 1},
        {"wb0 cw:a rm:a cw:b cw:c", 3, 2, 1},
        {"wb0 cw:a rm:x", 2, 1, 1},
        // A lowered limit refuses every board until enough are closed.
        {"wb0 wb1 cw:a max2 wb2", 3, 1, 2},
        {"wb0 wb1 cw:a max2 close1 wb1", 2, 1, 1},
        {"wb0 wb1 cw:a max2 close1 close0 wb1", 2, 1, 1},
        {"wb0 wb1 cw:a max2 close1 close0 cw:b", 2, 2, 0},
        {"max5 wb0 wb4 cw:a cw:b cw:c cw:d", 5, 3, 2},
    };
    for (const Case& c : cases) {
        registry_.Reset();
        // Reset keeps the limit, so without this a row with max2 would pass its limit on to the
        // next row.
        registry_.SetMaxBoards(CoursewaresManager::kDefaultMaxBoards);
        Run(c.script);
        EXPECT_EQ(c.open, registry_.GetOpenCount()) << c.script;
        EXPECT_EQ(c.coursewares, registry_.GetCoursewareCount()) << c.script;
        EXPECT_EQ(c.whiteboards, registry_.GetOpenWhiteBoardCount()) << c.script;
    }
}

TEST_F(CoursewaresManagerTest, WhiteboardTabsArePagesOfOneEntry)
{
    Run("wb1");
    ASSERT_TRUE(registry_.Contains(kWhiteBoard));
    EXPECT_TRUE(registry_.IsWhiteBoardCurrent());
    // One open tab still gives three pages: the entry gets a page for each tab the default limit
    // allows, not for each tab opened.
    EXPECT_EQ(3, registry_.GetPageCount(kWhiteBoard));
    EXPECT_EQ(1, registry_.GetWhiteBoardCurrentPage());
    EXPECT_EQ(320, area_.GetDrawWidth());

    const PaintStrokePtr on_tab_1 = Draw(20);
    Run("wb2");
    EXPECT_EQ(2, registry_.GetWhiteBoardCurrentPage());
    // Showing tab 2 filed the stroke under page 1 and left the board empty. Opening tab 1 again
    // puts the same stroke object back.
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    registry_.Open(kWhiteBoard, 1);
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_tab_1}, area_.GetSelfDraws());

    // Closing another tab keeps the entry and this tab's strokes.
    Run("close2");
    EXPECT_EQ(1, registry_.GetOpenCount());
    EXPECT_EQ(3, registry_.GetPageCount(kWhiteBoard));
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_tab_1}, registry_.Find(kWhiteBoard)->GetPageStrokes(1));
    // Closing the shown tab forgets its strokes and clears the board.
    Run("close1");
    EXPECT_TRUE(registry_.Find(kWhiteBoard)->GetPageStrokes(1).empty());
    EXPECT_TRUE(area_.GetSelfDraws().empty());
}

TEST_F(CoursewaresManagerTest, OpeningAnotherEntryKeepsTheStrokesOfTheShownPage)
{
    Run("wb0");
    const PaintStrokePtr on_whiteboard = Draw(30);
    // Adding only registers; the presenter files the shown page first.
    registry_.SaveCurrentAndClear();
    Run("cw:a");
    EXPECT_EQ("a", registry_.GetCurrent()->GetId());
    registry_.Open("a", 1);
    EXPECT_EQ(1, registry_.GetCurrentPageOf("a"));
    EXPECT_TRUE(area_.GetSelfDraws().empty());
    // Page 0 holds the stroke exactly once: SaveCurrentAndClear filed it, and opening pages of "a"
    // afterwards neither added to the list nor emptied it.
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_whiteboard}, registry_.Find(kWhiteBoard)->GetPageStrokes(0));

    const PaintStrokePtr on_courseware = Draw(60);
    registry_.Open(kWhiteBoard, 0);
    EXPECT_TRUE(registry_.IsWhiteBoardCurrent());
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_whiteboard}, area_.GetSelfDraws());
    EXPECT_EQ(std::vector<PaintStrokePtr>{on_courseware}, registry_.Find("a")->GetPageStrokes(1));

    // Back from the courseware: the own strokes of the shown page are filed.
    const PaintStrokePtr more = Draw(90);
    registry_.Open("a", 0);
    // Filing replaces the page's list instead of adding to it. Page 0 already held on_whiteboard
    // and the board showed it together with the new stroke, yet the result is two strokes, not
    // three.
    EXPECT_EQ((std::vector<PaintStrokePtr>{on_whiteboard, more}),
              registry_.Find(kWhiteBoard)->GetPageStrokes(0));
}

TEST_F(CoursewaresManagerTest, RemovingTheShownCoursewareLeavesNoEntryCurrent)
{
    Run("wb0 cw:a cw:b");
    registry_.SetShownImageUrl(QStringLiteral("http://h/x.png"));
    EXPECT_EQ("b", registry_.GetCurrent()->GetId());
    Run("rm:a");
    EXPECT_EQ("b", registry_.GetCurrent()->GetId());
    // The address is cleared even though the removed courseware was not the one shown.
    EXPECT_TRUE(registry_.GetShownImageUrl().isEmpty());
    Run("rm:b");
    // The whiteboard is still open but does not become current by itself; a caller that wants it
    // back has to choose it, as SetCurrentById does below.
    EXPECT_EQ(nullptr, registry_.GetCurrent());
    EXPECT_FALSE(registry_.IsWhiteBoardCurrent());
    registry_.SaveCurrentAndClear();  // nothing current: only the board is cleared
    EXPECT_TRUE(registry_.SetCurrentById(kWhiteBoard));
    EXPECT_TRUE(registry_.IsWhiteBoardCurrent());
}

TEST_F(CoursewaresManagerTest, UnknownIdsAnswerNothing)
{
    Run("wb0");
    EXPECT_FALSE(registry_.Contains("x"));
    EXPECT_EQ(nullptr, registry_.Find("x"));
    EXPECT_FALSE(registry_.SetCurrentById("x"));
    EXPECT_TRUE(registry_.IsWhiteBoardCurrent());
    EXPECT_EQ(-1, registry_.GetCurrentPageOf("x"));
    EXPECT_EQ(-1, registry_.GetPageCount("x"));
    // An unknown id counts as loaded, so a caller that fetches only pages not yet loaded starts
    // nothing for it.
    EXPECT_TRUE(registry_.IsPageLoaded("x", 0));
    registry_.Open("x", 0);
    EXPECT_TRUE(registry_.IsWhiteBoardCurrent());

    Courseware out;
    // Four images are put in beforehand because the whiteboard has three pages: a size of four
    // afterwards means the object was left alone, three that its list was replaced.
    out.coursewareImages.resize(4);
    registry_.GetPageImages("x", out);
    EXPECT_EQ(4u, out.coursewareImages.size());
    registry_.GetPageImages(kWhiteBoard, out);
    EXPECT_EQ(3u, out.coursewareImages.size());
}

TEST_F(CoursewaresManagerTest, PeerStrokesGoToOpenEntriesOnly)
{
    Run("wb0 cw:a");
    const auto stroke = std::make_shared<PaintStroke>();
    registry_.AddPageStroke("a", 1, stroke);
    // Page 7 is past the two pages of "a" and entry "x" is not open, so both strokes are dropped
    // without creating a page or an entry.
    registry_.AddPageStroke("a", 7, stroke);
    registry_.AddPageStroke("x", 0, stroke);
    EXPECT_EQ(std::vector<PaintStrokePtr>{stroke}, registry_.Find("a")->GetPageStrokes(1));
    // Held by the page and this test only: nothing else kept it.
    EXPECT_EQ(2, stroke.use_count());
}

TEST_F(CoursewaresManagerTest, PageLoadedFlagsAndResetKeepWhatTheyShould)
{
    Run("wb0 cw:a");
    EXPECT_FALSE(registry_.IsPageLoaded("a", 1));
    registry_.SetPageLoaded("a", 1, true);
    EXPECT_TRUE(registry_.IsPageLoaded("a", 1));

    registry_.SetSelectedCoursewareId("a");
    registry_.SetMaxBoards(4);
    // Drops the entries and the current one with them, but keeps the selected courseware id and
    // the limit.
    registry_.Reset();
    EXPECT_EQ(nullptr, registry_.GetCurrent());
    EXPECT_EQ(0, registry_.GetOpenCount());
    EXPECT_FALSE(registry_.Contains("a"));
    EXPECT_FALSE(registry_.Contains(kWhiteBoard));
    EXPECT_EQ("a", registry_.GetSelectedCoursewareId());
    EXPECT_EQ(4, registry_.GetMaxWhiteBoardCount());
    // The whiteboard pages are made again, now four of them.
    Run("wb0");
    EXPECT_EQ(4, registry_.GetPageCount(kWhiteBoard));
}

TEST_F(CoursewaresManagerTest, FindsCoursewaresByTheSixthPartOfThePageAddress)
{
    Run("wb0");
    // Cut at each slash, this address gives "http:", an empty part, "h", "files", "courseware" and
    // "seg-a", so "seg-a" is the sixth part and "courseware" the fifth. The address of "b" has
    // only five parts, which leaves nothing to match.
    registry_.AddCourseware("a", CoursewareEntry("a", {"http://h/files/courseware/seg-a/0.png"}));
    registry_.AddCourseware("b", CoursewareEntry("b", {"http://h/c/seg-b"}));
    EXPECT_EQ(QStringLiteral("a"), registry_.FindCoursewareByUrlSegment(QStringLiteral("seg-a")));
    EXPECT_EQ(QStringLiteral(""), registry_.FindCoursewareByUrlSegment(QStringLiteral("seg-b")));
    EXPECT_EQ(QStringLiteral(""), registry_.FindCoursewareByUrlSegment(QStringLiteral("courseware")));
}

TEST(CoursewaresManagerPathTest, PageImagesLiveInTheCoursewaresFolder)
{
    const QString root = DirectoryManagerImpl().GetCoursewareDirPath();
    EXPECT_TRUE(QDir::isAbsolutePath(CoursewaresManager::GetLocalImagePath("c1", "3.png")));
    EXPECT_EQ(root + "/c1/3.png", CoursewaresManager::GetLocalImagePath("c1", "3.png"));
    // The id and the name must each be a single path element. "c1" with "../3.png" would otherwise
    // lead out of the c1 folder, so a parent reference, a slash or an empty text gives an empty
    // path.
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
             {"..", "3.png"}, {"c1", "../3.png"}, {"c1/x", "3.png"}, {"c1", ""}, {"", "3.png"}}) {
        EXPECT_TRUE(CoursewaresManager::GetLocalImagePath(id, name).isEmpty()) << id << " " << name;
    }
}

TEST(CoursewaresManagerInstanceTest, OneRegistryForTheProcess)
{
    CoursewaresManager* registry = CoursewaresManager::GetInstance();
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(registry, CoursewaresManager::GetInstance());
    // The default still holds because the fixture tests set limits on their own registry_, not on
    // this shared instance.
    EXPECT_EQ(CoursewaresManager::kDefaultMaxBoards, registry->GetMaxWhiteBoardCount());
}

}  // namespace
}  // namespace velqo
