/*
 * Builds the device-test wizard from the pages in their own default look. The constructor does the
 * whole set-up, and InitializeWindow goes through the same three steps again for callers that use
 * the virtual method. The HasTestWidgets check in CreateTestWidgets keeps such a repeat from
 * stacking a second set of pages.
 */
#include "mirolan/devicetest/teacher_device_test_widget.h"

#include "mirolan/devicetest/camera_test_widget.h"
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/inkboard_test_widget.h"
#include "mirolan/devicetest/microphone_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/playout_test_widget.h"
#include "mirolan/devicetest/prompt_widget.h"

#include <QStackedWidget>

namespace velqo {

TeacherDeviceTestWidget::TeacherDeviceTestWidget(QWidget* parent) : DeviceTestWidgetEx(parent)
{
    DeviceTestWidgetEx::InitializeWindow();
    CreateTestWidgets();
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TeacherDeviceTestWidget::InitializeWindow()
{
    DeviceTestWidgetEx::InitializeWindow();
    CreateTestWidgets();
    setAttribute(Qt::WA_DeleteOnClose);
    return true;
}

void TeacherDeviceTestWidget::CreateTestWidgets()
{
    if (HasTestWidgets())
        return;
    QStackedWidget* stack = GetStackedWidget();
    prompt_widget_ = new PromptWidget(this);
    // Pages go in by index constant; the stack appends one whose index is beyond the current
    // count, so the order of these blocks matters.
    stack->insertWidget(kPromptPage, prompt_widget_);
    playout_widget_ = new PlayoutTestWidget(this);
    stack->insertWidget(kVoicePage, playout_widget_);
    microphone_widget_ = new MicrophoneTestWidget(this);
    stack->insertWidget(kMicPage, microphone_widget_);
    camera_widget_ = new CameraTestWidget(this);
    stack->insertWidget(kCameraPage, camera_widget_);
    inkboard_widget_ = new InkboardTestWidget(this);
    inkboard_widget_->InitializeWindow();
    stack->insertWidget(kInkboardPage, inkboard_widget_);
    network_widget_ = new NetworkCheckWidget(this);
    stack->insertWidget(kNetPage, network_widget_);
    computer_widget_ = new ComputerTestWidget(this);
    stack->insertWidget(kComputerPage, computer_widget_);
    // Sits behind the early return so that the wiring is done once per window; Qt calls a slot
    // twice when the same connection is made twice.
    ConnectTestWidgets();
}

}  // namespace velqo
