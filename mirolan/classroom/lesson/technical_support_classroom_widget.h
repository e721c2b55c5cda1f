#pragma once

#include "mirolan/classroom/lesson/teacher_classroom_widget.h"

class QFrame;
class QHBoxLayout;

namespace velqo {

class CoursewareThumbnailWithMenu;
class ToolBarWidget;

// The staff roles' lesson window: the teacher's look with the board
// disabled, no drawing tools, thumbnails, page numbers or board tabs; the
// tool bar, reduced to delay, request-speaker and allow-draw, on the left.
class TechnicalSupportClassroomWidget : public TeacherClassroomWidget {
    Q_OBJECT
public:
    explicit TechnicalSupportClassroomWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;

    int GetBoardWidth() const { return board_width_; }
    int GetBoardHeight() const { return board_height_; }

private:
    void InitLayout();
    void InitBoardSize();

    int board_width_ = 0;
    int board_height_ = 0;
    ToolBarWidget* tool_bar_ = nullptr;
    QHBoxLayout* row_layout_ = nullptr;
    QFrame* no_courseware_frame_ = nullptr;
    CoursewareThumbnailWithMenu* thumbnails_ = nullptr;
};

}  // namespace velqo
