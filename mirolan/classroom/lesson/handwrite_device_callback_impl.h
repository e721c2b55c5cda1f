#pragma once

#include "inkboard/handwrite_device_callback.h"

#include <QPointer>

namespace velqo {

class ClassroomPresenter;
class ClassroomWidget;

// Hands the pen pad's samples and states to the lesson window. The pad calls
// on its own threads; both are passed on as signals of the window, which
// Qt queues to the user-interface thread, so the window never runs pen code
// on the pad's thread.
class HandwriteDeviceCallbackImpl : public HandwriteDeviceCallback {
public:
    // presenter may be null (then nothing is passed on); not owned. The
    // presenter's window is taken now and followed by a guarded pointer, so
    // a sample that comes after the window went is dropped.
    explicit HandwriteDeviceCallbackImpl(ClassroomPresenter* presenter);

    void OnPointData(const pen_info& point) override;
    void OnDeviceConnectState(const InkboardStateNotify& state) override;

private:
    QPointer<ClassroomWidget> view_;
};

}  // namespace velqo
