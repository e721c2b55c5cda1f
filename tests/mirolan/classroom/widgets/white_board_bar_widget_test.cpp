/*
 * Drives a bar of board tabs through real clicks and direct calls, and checks which tabs are
 * visible, which one is checked and what the bar reports. Tabs are made up front, up to a limit;
 * creating a board reveals a hidden tab and closing one hides it again. The fixture plays the
 * registry with a fixed limit of 3 and a count of open boards that a test can change between
 * clicks. Signal spies collect the reports, and two small helpers turn tabs and reports into
 * values that compare in one line. The last tests run bars whose registry callbacks are partly or
 * wholly left out.
 */
#include "mirolan/classroom/widgets/white_board_bar_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The visible tabs in id order, the checked one as "[id]".
std::string Tabs(const WhiteBoardBarWidget& bar)
{
    std::string row;
    for (int id = 0; id < bar.GetBoardCount(); ++id) {
        // Hidden tabs are skipped before their checked state is read, so a tab that is checked but
        // hidden leaves no trace in the text. With tabs 0 and 2 visible and 2 checked the result
        // is "0 [2]".
        if (!bar.IsBoardVisible(id))
            continue;
        const std::string token = std::to_string(id);
        row += (row.empty() ? "" : " ") + (bar.GetTab(id)->isChecked() ? "[" + token + "]" : token);
    }
    return row;
}

// Each pair is the board id and whether the user chose it: true after a click on a tab, false when
// the bar itself moved on because the shown board was closed.
std::vector<std::pair<int, bool>> Changes(const QSignalSpy& spy)
{
    std::vector<std::pair<int, bool>> seen;
    for (const QList<QVariant>& args : spy)
        seen.emplace_back(args.at(0).toInt(), args.at(1).toBool());
    return seen;
}

class BoardTabsTest : public ::testing::Test {
protected:
    BoardTabsTest()
        : bar_(nullptr, BoardCounts{[] { return 3; }, [this] { return open_count_; }}),
          changed_(&bar_, &WhiteBoardBarWidget::SigIndexChanged),
          closed_(&bar_, &WhiteBoardBarWidget::SigIndexClose),
          created_(&bar_, &WhiteBoardBarWidget::SigCreateBoard),
          limit_(&bar_, &WhiteBoardBarWidget::SigCreateBoardLimite)
    {
        bar_.show();
    }

    void ClickClose(int id)
    {
        // The close button is hidden until the pointer enters its tab, so an Enter event goes
        // first. No Leave follows, which leaves the tab as if the pointer were still over it.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(bar_.GetTab(id), &enter);
        QTest::mouseClick(bar_.GetCloseButton(id), Qt::LeftButton);
    }

    // Declared before the bar because the bar's callback reads it through the captured this, and
    // members are built in declaration order. The spies come after the bar for the same reason:
    // they connect to it as they are built.
    int open_count_ = 1;
    WhiteBoardBarWidget bar_;
    QSignalSpy changed_;
    QSignalSpy closed_;
    QSignalSpy created_;
    QSignalSpy limit_;
};

TEST_F(BoardTabsTest, StartsWithTheFirstBoardOnly)
{
    EXPECT_EQ(bar_.GetBoardCount(), 3);
    EXPECT_EQ(Tabs(bar_), "[0]");
    EXPECT_EQ(bar_.GetVisibleBoardCount(), 1);
    EXPECT_EQ(bar_.GetBarHeight(), 40);
    EXPECT_EQ(bar_.GetTab(0)->size(), QSize(64, 40));
    EXPECT_EQ(bar_.GetCreateButton()->size(), QSize(81, 40));
    // The image number is one above the tab id: tab 1 uses whiteboard2.png.
    EXPECT_TRUE(bar_.GetTab(1)->styleSheet().contains("/default/ClassRoom/classroom_v2/whiteboard2.png"));
    EXPECT_TRUE(bar_.GetCreateButton()->styleSheet().contains("whiteboard_create.png"));
}

TEST_F(BoardTabsTest, CreatesTheFirstHiddenBoardUntilTheRegistryIsFull)
{
    bar_.ShowBoards({0, 1}, 0);
    // Two open of three allowed leaves one place, so the click reveals tab 2, the first hidden
    // one, checks it and reports its id.
    open_count_ = 2;
    QTest::mouseClick(bar_.GetCreateButton(), Qt::LeftButton);
    EXPECT_EQ(Tabs(bar_), "0 1 [2]");
    ASSERT_EQ(created_.count(), 1);
    EXPECT_EQ(created_.at(0).at(0).toInt(), 2);

    // Coursewares count too: one open courseware fills the third place.
    bar_.ShowBoards({0, 1}, 1);
    open_count_ = 3;
    QTest::mouseClick(bar_.GetCreateButton(), Qt::LeftButton);
    EXPECT_EQ(Tabs(bar_), "0 [1]");
    EXPECT_EQ(created_.count(), 1);
    EXPECT_EQ(limit_.count(), 1);
    // Neither ShowBoards nor creating a board emits SigIndexChanged. A new board is reported
    // through SigCreateBoard alone.
    EXPECT_EQ(changed_.count(), 0);
}

TEST_F(BoardTabsTest, ClosingTheShownBoardMovesToTheFirstVisibleOne)
{
    bar_.ShowBoards({0, 1, 2}, 0);
    // Tab 0 is the checked one, so the check moves to tab 1, the lowest id still visible, and the
    // move is reported with false.
    ClickClose(0);
    EXPECT_EQ(Tabs(bar_), "[1] 2");
    ASSERT_EQ(closed_.count(), 1);
    EXPECT_EQ(closed_.at(0).at(0).toInt(), 0);
    EXPECT_EQ(Changes(changed_), (std::vector<std::pair<int, bool>>{{1, false}}));

    // Another board than the shown one: only the close is reported.
    ClickClose(2);
    EXPECT_EQ(Tabs(bar_), "[1]");
    EXPECT_EQ(closed_.count(), 2);
    EXPECT_EQ(changed_.count(), 1);

    // The last one: nothing left to show.
    ClickClose(1);
    EXPECT_EQ(Tabs(bar_), "");
    EXPECT_EQ(closed_.count(), 3);
    // With no visible tab left to move to, only the close is reported, and the count of changes
    // stays at the one from the first close.
    EXPECT_EQ(changed_.count(), 1);
    EXPECT_EQ(bar_.GetVisibleBoardCount(), 0);
}

TEST_F(BoardTabsTest, AClickOnATabReportsItAsTheUsersChoiceEachTime)
{
    bar_.ShowBoards({0, 2}, 0);
    QTest::mouseClick(bar_.GetTab(2), Qt::LeftButton);
    // The second click leaves the checked tab checked and is reported like the first, so a
    // listener has to cope with repeats.
    QTest::mouseClick(bar_.GetTab(2), Qt::LeftButton);
    EXPECT_EQ(Tabs(bar_), "0 [2]");
    EXPECT_EQ(Changes(changed_), (std::vector<std::pair<int, bool>>{{2, true}, {2, true}}));
}

TEST_F(BoardTabsTest, ShowBoardsSkipsIdsThatNameNoTab)
{
    // An empty list hides every tab, and asking for 0 to be checked does not bring it back.
    bar_.ShowBoards({}, 0);
    EXPECT_EQ(Tabs(bar_), "");
    bar_.ShowBoards({2, 7, -1, 0}, 2);
    EXPECT_EQ(Tabs(bar_), "0 [2]");
    // A checked id outside 0 to 2 empties the bar, although boards 0 and 1 in the list are valid.
    // 3 is the first id past the end.
    for (int checked : {3, -1, 100}) {
        bar_.ShowBoards({0, 1}, checked);
        EXPECT_EQ(bar_.GetVisibleBoardCount(), 0) << checked;
    }
    // Closing a tab that does not exist reports nothing.
    bar_.ShowBoards({0}, 0);
    bar_.CloseBoard(5);
    bar_.CloseBoard(-1);
    EXPECT_EQ(closed_.count(), 0);
    EXPECT_EQ(Tabs(bar_), "[0]");
    EXPECT_EQ(bar_.GetTab(3), nullptr);
    EXPECT_EQ(bar_.GetCloseButton(-1), nullptr);
}

TEST_F(BoardTabsTest, CloseButtonsShowWhileThePointerIsOverTheirTab)
{
    bar_.ShowBoards({0, 1}, 0);
    QPushButton* close = bar_.GetCloseButton(1);
    EXPECT_TRUE(close->isHidden());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar_.GetTab(1), &enter);
    EXPECT_FALSE(close->isHidden());
    EXPECT_TRUE(bar_.GetCloseButton(0)->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar_.GetTab(1), &leave);
    EXPECT_TRUE(close->isHidden());

    // A tab closed under the pointer comes back without its close button.
    ClickClose(1);
    bar_.ShowBoards({0, 1}, 0);
    EXPECT_TRUE(close->isHidden());
}

TEST_F(BoardTabsTest, ClearCheckedLeavesNoTabChecked)
{
    bar_.ShowBoards({0, 1}, 1);
    bar_.ClearChecked();
    EXPECT_EQ(Tabs(bar_), "0 1");
    EXPECT_EQ(bar_.GetCheckedBoard(), -1);
    // Clearing again with nothing checked must do no harm: the click that follows still checks tab
    // 0.
    bar_.ClearChecked();
    QTest::mouseClick(bar_.GetTab(0), Qt::LeftButton);
    EXPECT_EQ(Tabs(bar_), "[0] 1");
}

TEST(BoardTabs, WithoutARegistryTheBarsOwnBoardsCount)
{
    WhiteBoardBarWidget bar;
    QSignalSpy created(&bar, &WhiteBoardBarWidget::SigCreateBoard);
    QSignalSpy limit(&bar, &WhiteBoardBarWidget::SigCreateBoardLimite);
    // One board is visible at the start. The first two calls reveal tabs 1 and 2, and the third
    // finds all three in use and reports the limit: two creations, one limit.
    for (int i = 0; i < 3; ++i)
        bar.OnCreateWhiteBoard();
    EXPECT_EQ(Tabs(bar), "0 1 [2]");
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(limit.count(), 1);
}

TEST(BoardTabs, TheRegistryLimitSetsTheNumberOfTabs)
{
    // Pairs of registry limit and resulting number of tabs. A negative limit counts as 0 and a
    // huge one is cut to 100.
    const std::pair<int, int> cases[] = {{2, 2}, {0, 0}, {-5, 0}, {100000, 100}};
    for (const auto& [limit, tabs] : cases) {
        // The init capture copies the value because a structured binding cannot be captured by
        // name in C++17. The second callback stays empty, which the bar has to accept.
        WhiteBoardBarWidget bar(nullptr, BoardCounts{[limit = limit] { return limit; }, {}});
        EXPECT_EQ(bar.GetBoardCount(), tabs) << limit;
    }
    WhiteBoardBarWidget bar;
    // With no tabs at all there is nothing to reveal, so a create request ends in the limit
    // report.
    bar.SetBoardCount(0);
    QSignalSpy limit(&bar, &WhiteBoardBarWidget::SigCreateBoardLimite);
    bar.OnCreateWhiteBoard();
    EXPECT_EQ(limit.count(), 1);
    EXPECT_EQ(Tabs(bar), "");
}

}  // namespace
}  // namespace velqo
