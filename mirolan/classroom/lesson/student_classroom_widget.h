#pragma once

#include "mirolan/classroom/lesson/classroom_widget.h"

class QFrame;
class QHBoxLayout;

namespace velqo {

class CoursewareThumbnailWithMenu;
class HandCursorButton;
class ToolBarWidget;

// The student's lesson window: full screen, brown, the tool bar on the left
// with a finish-course button, no thumbnails, page numbers or board tabs;
// the pen pad writes only while drawing is allowed.
class StudentClassroomWidget : public ClassroomWidget {
    Q_OBJECT
public:
    static constexpr int kToolBarWidth = 50;
    static constexpr int kTitleHeight = 55;

    explicit StudentClassroomWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    // The lesson title followed by two spaces and the remaining time.
    void SetRemainTimeText(QString text) override;
    // The lock screen also disables minimise and close, and enables them
    // again when it is lifted.
    void SetLockScreenChecked(bool checked) override;
    DeviceTestWidgetEx* GetDeviceTestWidget() override;

    // The student board, as wide as the screen leaves beside tool bar and
    // side panel.
    int GetStudentBoardWidth() const { return board_width_; }
    int GetStudentBoardHeight() const { return board_height_; }
    HandCursorButton* GetFinishCourseButton() const { return finish_course_button_; }

public slots:
    void OnInkboardPoint(pen_info point) override;
    // Places the picker of kind (0 to 4) right of the tool bar, level with
    // its button.
    void OnSuspendWidgetShow(int kind);
    void OnFinishCourse();
    void OnHandWriteState(bool connected);

private:
    void InitLayout();
    void InitToolBar();
    void InitSuspendWidgets();
    void InitTitleBar();
    void InitVideoChatWidget();
    void InitBoardSize();
    void InitConnect();
    QString StudentImage(const QString& name);

    ToolBarWidget* tool_bar_ = nullptr;
    QHBoxLayout* row_layout_ = nullptr;
    QFrame* no_courseware_frame_ = nullptr;
    CoursewareThumbnailWithMenu* thumbnails_ = nullptr;
    HandCursorButton* finish_course_button_ = nullptr;
    int board_width_ = 0;
    int board_height_ = 0;
    int picker_offset_ = 4;
    // The lesson title as it was when the first time text arrived.
    QString title_base_;
};

}  // namespace velqo
