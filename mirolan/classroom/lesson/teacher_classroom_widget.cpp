/*
 * Adapts the base lesson window to the teacher: it words the remaining time, builds the device
 * test on the first request and keeps it, and lets pen pad points through only while the own uid
 * is the model's speaker.
 */
#include "mirolan/classroom/lesson/teacher_classroom_widget.h"

#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/widgets/classroom_title_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "mirolan/session/user_manager.h"

namespace velqo {

TeacherClassroomWidget::TeacherClassroomWidget(QWidget* parent) : ClassroomWidget(parent) {}

void TeacherClassroomWidget::SetRemainTimeText(QString text)
{
    ClassroomWidget::SetRemainTimeText(text + QStringLiteral("  下课"));
}

DeviceTestWidgetEx* TeacherClassroomWidget::GetDeviceTestWidget()
{
    if (!StoredDeviceTestWidget())
        SetDeviceTestWidget(new TeacherDeviceTestWidget(nullptr));
    return StoredDeviceTestWidget();
}

bool TeacherClassroomWidget::IsCurrentSpeaker()
{
    ClassroomPresenter* presenter = Presenter();
    ClassroomModel* model = presenter ? presenter->GetClassroomModel() : nullptr;
    return model && model->GetSpeakerUid() == UserManager::GetInstance()->GetAgoraUid();
}

void TeacherClassroomWidget::OnInkboardPoint(pen_info point)
{
    // This test comes first: when it returns true the call ends here, so neither the speaker check
    // nor the toast runs for that point.
    if (PassToUiThread(point))
        return;
    if (IsCurrentSpeaker())
        ClassroomWidget::OnInkboardPoint(point);
    else
        emit SigShowToast(QStringLiteral("您当前不是主讲，成为主讲后可正常使用手写板"));
}

}  // namespace velqo
