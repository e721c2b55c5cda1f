/*
 * Turns a role index into a newly allocated presenter in three steps: an index outside 0 to 5 is
 * turned away, the reconnect prompt is handed over, then the subclass is picked.
 */
#include "mirolan/window/classroom_presenter_factory.h"
#include "mirolan/window/network_reconnect_widget.h"

#include "mirolan/classroom/lesson/student_classroom_presenter.h"
#include "mirolan/classroom/lesson/teacher_classroom_presenter.h"
#include "mirolan/classroom/lesson/technical_support_classroom_presenter.h"

#include <glog/logging.h>

namespace velqo {

namespace {

constexpr int kTeacherRole = 0;
constexpr int kStudentRole = 1;
constexpr int kTechnicalSupportRole = 5;

}  // namespace

ClassroomPresenter* CreateRoleClassroomPresenter(int role)
{
    if (role < kTeacherRole || role > kTechnicalSupportRole) {
        LOG(WARNING) << "classroom: no lesson for role " << role;
        return nullptr;
    }
    // Set on the class rather than on an object, so it is in place before the presenter's
    // constructor runs; a rejected role never gets this far.
    ClassroomPresenter::SetReconnectPrompt(&NetworkReconnectWidget::Ask, &NetworkReconnectWidget::Dismiss);
    if (role == kTeacherRole)
        return new TeacherClassroomPresenter();
    if (role == kStudentRole)
        return new StudentClassroomPresenter();
    // Every staff role sits in the lesson the technical-support way.
    return new TechnicalSupportClassroomPresenter();
}

}  // namespace velqo
