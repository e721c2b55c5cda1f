#include "mirolan/classroom/lesson/handwrite_device_callback_impl.h"

#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"

namespace velqo {

HandwriteDeviceCallbackImpl::HandwriteDeviceCallbackImpl(ClassroomPresenter* presenter)
    : view_(presenter ? presenter->GetClassroomView() : nullptr)
{
}

void HandwriteDeviceCallbackImpl::OnPointData(const pen_info& point)
{
    // The window's handler moves the cursor and posts mouse events: that
    // belongs on the user-interface thread, whatever thread the pad uses.
    if (ClassroomWidget* view = view_.data())
        emit view->SigInkboardPoint(point);
}

void HandwriteDeviceCallbackImpl::OnDeviceConnectState(const InkboardStateNotify& state)
{
    if (ClassroomWidget* view = view_.data())
        emit view->SigInkboardState(state);
}

}  // namespace velqo
