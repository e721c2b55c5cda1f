#include "mirolan/classroom/handwrite_device_callback_impl.h"

#include "mirolan/classroom/classroom_presenter.h"
#include "mirolan/classroom/classroom_widget.h"

namespace velqo {

HandwriteDeviceCallbackImpl::HandwriteDeviceCallbackImpl(ClassroomPresenter* presenter)
    : presenter_(presenter)
{
}

void HandwriteDeviceCallbackImpl::OnPointData(const pen_info& point)
{
    // The window's handler moves the cursor and posts mouse events: that
    // belongs on the user-interface thread, whatever thread the pad uses.
    if (presenter_)
        if (ClassroomWidget* view = presenter_->GetClassroomView())
            emit view->SigInkboardPoint(point);
}

void HandwriteDeviceCallbackImpl::OnDeviceConnectState(const InkboardStateNotify& state)
{
    if (presenter_)
        if (ClassroomWidget* view = presenter_->GetClassroomView())
            emit view->SigInkboardState(state);
}

}  // namespace velqo
