/*
 * Closing passes to whatever widget GetView returns and does nothing when that is null; leaving
 * the lesson's channels only writes a log line.
 */
#include "mirolan/classroom/classroom_presenter.h"

#include <QWidget>

#include <glog/logging.h>

namespace velqo {

ClassroomPresenter::ClassroomPresenter() = default;

ClassroomPresenter::~ClassroomPresenter() = default;

void ClassroomPresenter::LeaveClassroomChannels()
{
    LOG(INFO) << "classroom: the lesson's channels are not part of this build yet";
}

void ClassroomPresenter::CloseView()
{
    if (QWidget* view = GetView())
        view->close();
}

}  // namespace velqo
