#pragma once

#include "mirolan/classroom/lesson/classroom_widget.h"

namespace velqo {

// The teacher's lesson window: the base layout and look; the pen pad writes
// only while the teacher has the floor.
class TeacherClassroomWidget : public ClassroomWidget {
    Q_OBJECT
public:
    explicit TeacherClassroomWidget(QWidget* parent = nullptr);

    // The remaining time on the exit button, followed by "  下课".
    void SetRemainTimeText(QString text) override;
    DeviceTestWidgetEx* GetDeviceTestWidget() override;

public slots:
    void OnInkboardPoint(pen_info point) override;

protected:
    // Whether the own uid is the lesson's speaker (false without a
    // presenter).
    bool IsCurrentSpeaker();
};

}  // namespace velqo
