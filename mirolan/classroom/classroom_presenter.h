#pragma once

#include "libuiparts/presenter.h"

namespace velqo {

// The presenter of one running lesson, as the main window sees it: it can
// leave the lesson's channels, close the classroom window and announce the
// lesson's end. The role-specific presenters derive from it.
class ClassroomPresenter : public Presenter {
    Q_OBJECT
public:
    ClassroomPresenter();
    ~ClassroomPresenter() override;

    // Leaves the chat channel and the call and logs out of signalling.
    virtual void LeaveClassroomChannels();
    // Closes the classroom window.
    virtual void CloseView();

signals:
    // The classroom window has closed and the lesson's channels are left.
    void SigExit();
};

}  // namespace velqo
