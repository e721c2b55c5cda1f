/*
 * Drives the pagination bar through SetPage, simulated clicks, typed page numbers and direct slot
 * calls, then reads the result back as one line of text. Row() turns the buttons and gap labels
 * into that text, so a case can state the whole expected window, such as "1 ... 8 9 [10] 11 12 ...
 * 20". A signal spy attached after the first SetPage records the pages reported by later moves.
 * The remaining tests cover blank bars, hidden pages and other button counts.
 */
#include "mirolan/classroom/widgets/pagination_bar_widget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The page row as the user sees it, left to right: "[n]" for the checked
// page, "..." for a visible gap label; empty for a blank bar.
std::string Row(const PaginationBarWidget& bar)
{
    const QList<QPushButton*>& buttons = bar.GetPageButtons();
    // The first and last buttons are the ends of the row, with the gap labels just inside them.
    // The list must hold at least two buttons, or one button would be listed twice.
    std::vector<QWidget*> order{buttons.first(), bar.GetLeftGapLabel()};
    for (int i = 1; i < buttons.size() - 1; ++i)
        order.push_back(buttons[i]);
    order.push_back(bar.GetRightGapLabel());
    order.push_back(buttons.last());
    std::string row;
    for (QWidget* item : order) {
        // Reads each item's own hidden flag, so the row can be read from a bar that was never
        // shown or whose content frame is hidden.
        if (item->isHidden())
            continue;
        std::string token = "...";
        // The cast gives null for a gap label, which keeps the "..." token.
        if (auto* button = qobject_cast<QPushButton*>(item)) {
            token = button->text().toStdString();
            if (button->isChecked())
                token = "[" + token + "]";
        }
        row += (row.empty() ? "" : " ") + token;
    }
    return row;
}

// Replaces the field's content and submits it with Return, as a user would.
void TypePage(PaginationBarWidget& bar, const char* text)
{
    bar.GetPageEdit()->setText(QString::fromLatin1(text));
    QTest::keyClick(bar.GetPageEdit(), Qt::Key_Return);
}

enum class Action { kNone, kPrevious, kNext, kType, kClick };

// One starting page, one action and the state expected afterwards. kNone checks the result of
// SetPage alone.
struct PageCase {
    int count;
    int current;
    Action action;
    const char* argument;  // typed text, or the number of the clicked button
    const char* row;
    bool previous_enabled;
    bool next_enabled;
    std::vector<int> signals_seen;
};

class PageBarCases : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageBarCases, ShowsTheRowAndReportsTheNewPage)
{
    const PageCase& c = GetParam();
    PaginationBarWidget bar;
    bar.show();
    bar.SetPage(c.count, c.current);
    // Attached after SetPage, so signals_seen covers the action only.
    QSignalSpy changed(&bar, &PaginationBarWidget::sigPageChanged);
    switch (c.action) {
        case Action::kPrevious:
            QTest::mouseClick(bar.GetPreviousButton(), Qt::LeftButton);
            break;
        case Action::kNext:
            QTest::mouseClick(bar.GetNextButton(), Qt::LeftButton);
            break;
        case Action::kType:
            TypePage(bar, c.argument);
            // The field is emptied whether the number was accepted or, like 25 of 20 pages,
            // refused.
            EXPECT_TRUE(bar.GetPageEdit()->text().isEmpty());
            break;
        case Action::kClick:
            // The loop goes on after a click, while the buttons are being renumbered. Clicking 12
            // from page 10 moves 12 from the sixth button to the fourth, which is already passed,
            // so it is clicked once. A number left of the current page could move ahead of the
            // loop and be clicked again.
            for (QPushButton* button : bar.GetPageButtons())
                if (!button->isHidden() && button->text() == QLatin1String(c.argument))
                    QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Action::kNone:
            break;
    }
    EXPECT_EQ(Row(bar), c.row);
    EXPECT_EQ(bar.GetPreviousButton()->isEnabled(), c.previous_enabled);
    EXPECT_EQ(bar.GetNextButton()->isEnabled(), c.next_enabled);
    EXPECT_FALSE(bar.GetPageEdit()->isHidden());
    std::vector<int> seen;
    for (const QList<QVariant>& args : changed)
        seen.push_back(args.at(0).toInt());
    // Compares order and number as well as values, so a repeated signal fails; an empty list means
    // no signal at all.
    EXPECT_EQ(seen, c.signals_seen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PageWindow, PageBarCases, ::testing::Values(
    PageCase{5, 2, Action::kNone, "", "1 [2] 3 4 5", true, true, {}},
    PageCase{6, 6, Action::kNone, "", "1 2 3 4 5 [6]", true, false, {}},
    PageCase{7, 4, Action::kNone, "", "2 3 [4] 5 6 7", true, true, {}},
    PageCase{20, 2, Action::kNone, "", "1 [2] 3 4 5 ... 20", true, true, {}},
    PageCase{20, 10, Action::kNone, "", "1 ... 8 9 [10] 11 12 ... 20", true, true, {}},
    PageCase{20, 17, Action::kNone, "", "1 ... 15 16 [17] 18 19 20", true, true, {}},
    PageCase{20, 19, Action::kNone, "", "1 ... 16 17 18 [19] 20", true, true, {}},
    PageCase{20, 5, Action::kType, "25", "1 ... 3 4 [5] 6 7 ... 20", true, true, {}},
    PageCase{20, 2, Action::kPrevious, "", "[1] 2 3 4 5 ... 20", false, true, {1}}));

// Typed text outside 1 to 20 or not a number leaves page 5 in place and sends nothing. An accepted
// 12 shows two neighbours on each side, 10 to 14, between the end pages; near the end the window
// stops sliding, so page 20 shows 16 to 20.
INSTANTIATE_TEST_SUITE_P(MoreMoves, PageBarCases, ::testing::Values(
    PageCase{20, 5, Action::kType, "0", "1 ... 3 4 [5] 6 7 ... 20", true, true, {}},
    PageCase{20, 5, Action::kType, "-3", "1 ... 3 4 [5] 6 7 ... 20", true, true, {}},
    PageCase{20, 5, Action::kType, "abc", "1 ... 3 4 [5] 6 7 ... 20", true, true, {}},
    PageCase{20, 2, Action::kType, "12", "1 ... 10 11 [12] 13 14 ... 20", true, true, {12}},
    PageCase{20, 2, Action::kType, "20", "1 ... 16 17 18 19 [20]", true, false, {20}},
    PageCase{20, 17, Action::kNext, "", "1 ... 16 17 [18] 19 20", true, true, {18}},
    PageCase{20, 10, Action::kClick, "12", "1 ... 10 11 [12] 13 14 ... 20", true, true, {12}},
    PageCase{20, 4, Action::kClick, "6", "1 ... 4 5 [6] 7 8 ... 20", true, true, {6}},
    PageCase{7, 1, Action::kNone, "", "[1] 2 3 4 5 ... 7", false, true, {}},
    PageCase{7, 5, Action::kNone, "", "1 ... 3 4 [5] 6 7", true, true, {}},
    // A current page past the count shows the last page.
    PageCase{5, 9, Action::kNone, "", "1 2 3 4 [5]", true, false, {}}));
// clang-format on

TEST(PageBar, ValuesBelowOneBlankTheBar)
{
    // Either value below one is enough to blank the bar: {5, 0} has a valid count and {0, 3} a
    // valid page.
    for (const auto& [count, current] : {std::pair{0, 0}, {5, 0}, {0, 3}, {-4, 2}, {3, -1}}) {
        PaginationBarWidget bar;
        // Fills the bar first, so the blank row comes from the second call and not from a fresh
        // widget.
        bar.SetPage(8, 3);
        bar.SetPage(count, current);
        EXPECT_EQ(Row(bar), "") << count << " " << current;
        EXPECT_TRUE(bar.GetPreviousButton()->isHidden());
        EXPECT_TRUE(bar.GetNextButton()->isHidden());
        EXPECT_TRUE(bar.GetPageEdit()->isHidden());
        // Nothing left to move from.
        QSignalSpy changed(&bar, &PaginationBarWidget::sigPageChanged);
        bar.OnNextPage();
        bar.OnLastPage();
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(Row(bar), "");
    }
}

TEST(PageBar, DirectMovesPastTheEndsChangeNothing)
{
    PaginationBarWidget bar;
    bar.SetPage(4, 1);
    QSignalSpy changed(&bar, &PaginationBarWidget::sigPageChanged);
    // OnLastPage steps back one page rather than jumping to the final one: from page 1 of 4 it
    // stays on 1.
    bar.OnLastPage();
    EXPECT_EQ(Row(bar), "[1] 2 3 4");
    // The spy is still attached here, so the final count of zero also shows that SetPage sends no
    // signal.
    bar.SetPage(4, 4);
    bar.OnNextPage();
    EXPECT_EQ(Row(bar), "1 2 3 [4]");
    EXPECT_EQ(changed.count(), 0);
}

TEST(PageBar, HidingThePagesKeepsTheirState)
{
    PaginationBarWidget bar;
    EXPECT_EQ(bar.GetBarHeight(), 101);
    EXPECT_EQ(bar.height(), 101);
    EXPECT_EQ(bar.GetContentFrame()->objectName(), "Paginationbar");
    // Hidden before paging, to show that SetPage still updates the buttons and leaves the content
    // frame hidden.
    bar.SetPagesVisible(false);
    bar.SetPage(20, 10);
    EXPECT_TRUE(bar.GetContentFrame()->isHidden());
    EXPECT_EQ(Row(bar), "1 ... 8 9 [10] 11 12 ... 20");
    bar.SetPagesVisible(true);
    EXPECT_FALSE(bar.GetContentFrame()->isHidden());
}

// Fewer buttons keep every page reachable and the current page checked.
TEST(PageBar, AnotherButtonCountKeepsTheWindowConsistent)
{
    PaginationBarWidget bar;
    bar.SetButtonCount(5);
    EXPECT_EQ(bar.GetPageButtons().size(), 5);
    EXPECT_EQ(Row(bar), "");
    // Five buttons leave three between the end pages, so page 5 of 9 shows 4 to 6. Near the ends
    // fewer may be visible, as with page 7, where only four numbers remain.
    const std::pair<int, const char*> cases[] = {
        {1, "[1] 2 3 ... 9"}, {2, "1 [2] 3 ... 9"}, {3, "1 2 [3] 4 ... 9"}, {5, "1 ... 4 [5] 6 ... 9"},
        {7, "1 ... [7] 8 9"}, {8, "1 ... 7 [8] 9"}, {9, "1 ... 7 8 [9]"}};
    for (const auto& [current, row] : cases) {
        bar.SetPage(9, current);
        EXPECT_EQ(Row(bar), row) << current;
    }
    // A request for 100 is capped at seven buttons.
    bar.SetButtonCount(100);
    EXPECT_EQ(bar.GetPageButtons().size(), 7);
}

}  // namespace
}  // namespace velqo
