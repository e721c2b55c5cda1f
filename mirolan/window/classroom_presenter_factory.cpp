#include "mirolan/window/classroom_presenter_factory.h"
#include "mirolan/window/network_reconnect_widget.h"

#include "mirolan/classroom/classroom_presenter.h"

#include <glog/logging.h>

namespace velqo {

namespace {

constexpr int kTeacherRole = 0;
constexpr int kTechnicalSupportRole = 5;

}  // namespace

ClassroomPresenter* CreateRoleClassroomPresenter(int role)
{
    if (role < kTeacherRole || role > kTechnicalSupportRole) {
        LOG(WARNING) << "classroom: no lesson for role " << role;
        return nullptr;
    }
    ClassroomPresenter::SetReconnectPrompt(&NetworkReconnectWidget::Ask);
    // The role presenters refine the lesson; until they are part of the
    // build every role runs the common one.
    return new ClassroomPresenter();
}

}  // namespace velqo
