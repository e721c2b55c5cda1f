/*
 * Turns the teacher's window into the staff window by rearranging what the base class built.
 * InitializeWindow runs the base set-up first, since InitLayout then fetches those widgets, hides
 * the drawing controls and moves the tool bar; InitBoardSize comes last and stores the size that
 * the getters report.
 */
#include "mirolan/classroom/lesson/technical_support_classroom_widget.h"

#include "libuiparts/courseware_thumbnail_with_menu.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/widgets/classroom_video_chat_widget.h"
#include "mirolan/classroom/widgets/pagination_bar_widget.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/classroom/widgets/white_board_bar_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace velqo {

TechnicalSupportClassroomWidget::TechnicalSupportClassroomWidget(QWidget* parent)
    : TeacherClassroomWidget(parent)
{
}

bool TechnicalSupportClassroomWidget::InitializeWindow()
{
    // tool_bar_ is set only in InitLayout, so it also marks that the first call has been made; a
    // repeated call changes nothing.
    if (tool_bar_)
        return true;
    TeacherClassroomWidget::InitializeWindow();
    InitLayout();
    return true;
}

void TechnicalSupportClassroomWidget::InitLayout()
{
    tool_bar_ = GetToolBar();
    tool_bar_->GetCoursewareButton()->hide();
    for (ToolBarItem item : {kItemPen, kItemText, kItemShape, kItemEraser})
        tool_bar_->GetToolButton(item)->hide();
    tool_bar_->GetButton(kItemClear)->hide();
    tool_bar_->GetButton(kItemColor)->hide();
    tool_bar_->GetCheckBox(kItemPenPad)->hide();

    GetPaintArea()->setEnabled(false);

    row_layout_ = GetMainLayout();
    no_courseware_frame_ = GetNoCoursewareFrame();
    thumbnails_ = GetThumbnailWidget();
    // removeWidget takes the tool bar out of the layout without deleting it, so it can go back in
    // at index 0, the start of the row.
    row_layout_->removeWidget(tool_bar_);
    row_layout_->insertWidget(0, tool_bar_);
    row_layout_->setSpacing(0);
    thumbnails_->hide();
    no_courseware_frame_->hide();
    GetPaginationBar()->hide();
    GetWhiteBoardBar()->hide();

    InitBoardSize();
    SetThumbnailEnable(false);
}

void TechnicalSupportClassroomWidget::InitBoardSize()
{
    // Not the teacher layout the base window computed first.
    const QSize board = FitBoardBeside(tool_bar_->width());
    board_width_ = board.width();
    board_height_ = board.height();
}

}  // namespace velqo
