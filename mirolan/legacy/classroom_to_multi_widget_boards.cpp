// The multi-member window's two boards, its board tab bar and the requests
// to redraw, clear and switch the board shown.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "mirolan/board/paint_area.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/window/title_widget.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>

namespace velqo {

// Builds the tabs and both boards. The title, tool column and side panel must exist first, because
// their sizes are subtracted from the screen's to size the boards.
void ClassroomToMultiWidget::InitBoards()
{
    placeholder_ = std::make_unique<QWidget>();
    auto* placeholder_row = new QHBoxLayout(placeholder_.get());
    placeholder_row->addWidget(new QLabel(QStringLiteral("l0   ceshi"), placeholder_.get()));

    BuildBoardTabs();

    // From the widths the column and the panel have now; not recomputed.
    side_panel_->adjustSize();
    // The primary screen counts, whichever screen the window is on; 1366 by 768 stands in when
    // there is none. With a column 60 wide and a panel 250 wide, that width leaves 1366 - 60 - 250
    // - 15 = 1041 for a board.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1366, 768);
    // At least 1 each way, so a small screen cannot give a zero or negative size. The senders
    // report this same size as WhiteBoardSize.
    board_width_ = std::max(1, screen.width() - tool_column_->width() - side_panel_->width() - 15);
    board_height_ = std::max(1, screen.height() - title_->height() - 55);

    board_stack_ = new QStackedWidget(this);
    // Made without a parent; insertWidget below gives them to the stack, which then owns them. The
    // members are plain pointers and must not delete them.
    board0_ = new PaintArea(nullptr);
    board1_ = new PaintArea(nullptr);
    board0_->SetBoardId("board0");
    board1_->SetBoardId("board1");
    for (PaintArea* board : {board0_, board1_}) {
        board->setFixedSize(board_width_, board_height_);
        board->SetBoardSize(board_width_, board_height_);
    }
    shown_board_ = board0_;

    AddBoardTab(0, QStringLiteral("课件"), placeholder_.get());
    AddBoardTab(1, QStringLiteral("白板"), board0_);
    // The add tab gets no data and so no entry in board_map_. Its position, 2, is what add_tab_
    // starts with.
    board_tabs_->insertTab(2, QString());
    // Stack positions 0 and 1 matter: OnBoradSwitchInit uses the digit of a board id as the stack
    // index.
    board_stack_->insertWidget(0, board0_);
    board_stack_->insertWidget(1, board1_);

    board_tabs_->setTabsClosable(true);
    const auto side = static_cast<QTabBar::ButtonPosition>(
        board_tabs_->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, board_tabs_.get()));
    // setTabsClosable has just given each existing tab a close button, on the side the style
    // picks. These three lose theirs; a tab inserted later would keep its own.
    for (int index = 0; index < 3; ++index)
        board_tabs_->setTabButton(index, side, nullptr);
}

void ClassroomToMultiWidget::BuildBoardTabs()
{
    board_tabs_ = std::make_unique<QTabBar>();
    board_tabs_->setDrawBase(false);
    board_tabs_->setMaximumWidth(400);
    // A disabled bar ignores the mouse, but code can still change its current tab.
    board_tabs_->setEnabled(false);
    // The first call fills the nine lowest place markers together, the second the lowest one left,
    // so the order of the values decides which picture goes where.
    board_tabs_->setStyleSheet(QSS_TABBAR
                                   .arg(QString(), QString(), QString(),
                                        Skin(QStringLiteral("/default/ClassRoom/close1.png")),
                                        Skin(QStringLiteral("/default/ClassRoom/close2.png")),
                                        Skin(QStringLiteral("/default/ClassRoom/close1.png")),
                                        Skin(QStringLiteral("/default/ClassRoom/LeftPage1.png")),
                                        Skin(QStringLiteral("/default/ClassRoom/LeftPage2.png")),
                                        Skin(QStringLiteral("/default/ClassRoom/RightPage1.png")))
                                   .arg(Skin(QStringLiteral("/default/ClassRoom/RightPage2.png"))));
}

// Boards are looked up by the tab's data, not its index, since closing a tab shifts the indexes
// after it while the data moves with its tab. The counter only goes up, so a text is not reused:
// the first two tabs get whiteboard1 and whiteboard2.
void ClassroomToMultiWidget::AddBoardTab(int index, const QString& text, QWidget* page)
{
    board_tabs_->insertTab(index, text);
    const QString data = QStringLiteral("whiteboard%1").arg(tab_data_counter_++);
    board_tabs_->setTabData(index, data);
    board_map_[data] = page;
}

// Needs the tab bar and both boards, so it must run after InitBoards.
void ClassroomToMultiWidget::ConnectBoardSignals()
{
    connect(board_tabs_.get(), &QTabBar::currentChanged, this, &ClassroomToMultiWidget::OnChangedPage);
    connect(board_tabs_.get(), &QTabBar::tabCloseRequested, this, &ClassroomToMultiWidget::OnClosePage);
    // Board messages are read on this thread (see the class comment), so
    // these are direct calls; from another thread they would be queued.
    connect(this, &ClassroomToMultiWidget::sigReDrawBoard, this, &ClassroomToMultiWidget::ReDrawBoard);
    connect(this, &ClassroomToMultiWidget::sigOtherDrawBoard, this,
            &ClassroomToMultiWidget::OnOtherDrawBoard);
    connect(this, &ClassroomToMultiWidget::sigSwitchBoard, this, &ClassroomToMultiWidget::OnBoradSwitchInit);
    connect(this, &ClassroomToMultiWidget::sigClearAllDraw, this, &ClassroomToMultiWidget::OnClearAllDraw);
    connect(this, &ClassroomToMultiWidget::sigClearOtherDraw, this,
            &ClassroomToMultiWidget::OnClearOtherDraw);
    connect(this, &ClassroomToMultiWidget::sigReDrawSelf, this, &ClassroomToMultiWidget::OnReDrawSelf);
    for (PaintArea* board : {board0_, board1_})
        connect(board, &PaintArea::sigMouseUp, this, &ClassroomToMultiWidget::OnNoitfyDrawShape);
}

void ClassroomToMultiWidget::SelectTab(int index)
{
    // A selection made here is not a user's choice: it does not come back
    // through OnChangedPage.
    const QSignalBlocker quiet(board_tabs_.get());
    board_tabs_->setCurrentIndex(index);
}

void ClassroomToMultiWidget::ShowBoardOfTab(int index)
{
    const auto found = board_map_.find(board_tabs_->tabData(index).toString());
    // The courseware tab's page is not in the stack: it shows nothing.
    if (found != board_map_.end() && board_stack_->indexOf(found->second) >= 0)
        board_stack_->setCurrentWidget(found->second);
}

void ClassroomToMultiWidget::OnChangedPage(int index)
{
    // The bar has already moved to the add tab when this signal arrives, so the earlier selection
    // is put back.
    if (index == add_tab_) {
        SelectTab(selected_tab_);
        return;
    }
    SelectTab(index);
    ShowBoardOfTab(index);
    selected_tab_ = index;
    // Tab 0 becomes "board0", the form of id that a member's switch also brings in through
    // sigSwitchBoard.
    OnBoradSwitchInit(QStringLiteral("board%1").arg(index));
}

void ClassroomToMultiWidget::OnClosePage(int index)
{
    // Read before the removal, after which this index belongs to the next tab.
    const QString data = board_tabs_->tabData(index).toString();
    {
        // Removing the current tab makes the bar choose another and emit currentChanged;
        // OnChangedPage must not run while the map and add_tab_ are still old.
        const QSignalBlocker quiet(board_tabs_.get());
        board_tabs_->removeTab(index);
    }
    const auto found = board_map_.find(data);
    if (found != board_map_.end()) {
        // Takes the widget out of the stack without deleting it.
        board_stack_->removeWidget(found->second);
        board_map_.erase(found);
    }
    if (selected_tab_ < index) {
        SelectTab(selected_tab_);
        ShowBoardOfTab(selected_tab_);
    }
    // The add tab stays last. Closing tab 0 of three with tab 1 selected leaves two tabs and
    // add_tab_ 1; that equals selected_tab_, so the tab before it, now 0, is selected instead.
    add_tab_ = board_tabs_->count() - 1;
    if (selected_tab_ == add_tab_) {
        SelectTab(add_tab_ - 1);
        ShowBoardOfTab(add_tab_ - 1);
    }
}

void ClassroomToMultiWidget::OnBoradSwitchInit(QString id)
{
    int index = 0;
    // Takes the one character after "board" as the index: "board1" gives 1. An id that is shorter
    // or has no digit there gives 0.
    if (id.size() > 5 && id.at(5) >= QLatin1Char('0') && id.at(5) <= QLatin1Char('9'))
        index = id.at(5).unicode() - '0';
    if (id == QLatin1String("board0")) {
        shown_board_ = board0_;
        board0_->setVisible(true);
        board1_->setVisible(false);
    } else if (id == QLatin1String("whiteboard")) {
        shown_board_ = board1_;
        board0_->setVisible(false);
        board1_->setVisible(true);
    }
    // The window holds the drawing settings, so the board shown is handed the current ones at each
    // switch.
    shown_board_->SetPaintContext(paint_context_);
    board_stack_->setCurrentIndex(index);
    SelectTab(index);
    selected_tab_ = index;
    CloseTextBox();
}

// This slot and those below act on whichever board shown_board_ points to, which is null until
// InitBoards has run.
void ClassroomToMultiWidget::ReDrawBoard()
{
    shown_board_->RenderDrawBoard();
}

void ClassroomToMultiWidget::OnOtherDrawBoard()
{
    shown_board_->OtherDrawBoard();
}

// Leaves page_strokes_ alone. For a member's clear, EmitClearAllDraw empties the page's kept
// strokes before it emits the signal; during a page turn it skips that, so they can be put back
// afterwards.
void ClassroomToMultiWidget::OnClearAllDraw()
{
    shown_board_->ClearAllDraw();
}

void ClassroomToMultiWidget::OnClearOtherDraw()
{
    shown_board_->ClearOtherDraw();
}

void ClassroomToMultiWidget::OnPrevDraw()
{
    shown_board_->ClearPreDraw();
}

void ClassroomToMultiWidget::OnReDrawSelf()
{
    shown_board_->SelfDrawBoard();
    // The same send that a mouse release on a board triggers.
    OnNoitfyDrawShape();
}

}  // namespace velqo
