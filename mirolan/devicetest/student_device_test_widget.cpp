/*
 * Builds the device-test wizard with student styling on top of the base window. The constructor
 * runs InitializeWindow, which has the base make the window, restyles the close button and the
 * frame, and then calls CreateTestWidgets to make, stack and wire the pages. Both methods return
 * early once HasTestWidgets reports pages, so the styling and the pages are made together, a
 * single time.
 */
#include "mirolan/devicetest/student_device_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/devicetest/camera_test_widget.h"
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/inkboard_test_widget.h"
#include "mirolan/devicetest/microphone_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/playout_test_widget.h"
#include "mirolan/devicetest/prompt_widget.h"

#include <QFrame>
#include <QPushButton>
#include <QStackedWidget>

namespace velqo {

StudentDeviceTestWidget::StudentDeviceTestWidget(QWidget* parent) : DeviceTestWidgetEx(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because a virtual call made in a constructor goes no further than this class; an
    // override in a class derived from it would not run here.
    StudentDeviceTestWidget::InitializeWindow();
}

bool StudentDeviceTestWidget::InitializeWindow()
{
    if (HasTestWidgets())
        return true;
    // The base builds the navigation buttons, in the student style already.
    DeviceTestWidgetEx::InitializeWindow();
    const QString folder =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/stu/");
    GetCloseButton()->setFixedSize(26, 25);
    GetCloseButton()->setStyleSheet(
        QStringLiteral(
            "QPushButton {  background-color:none;  background-image:url(%1);  "
            "background-repeat:no-repeat;  border:none;}QPushButton:hover {  background-image:url(%2);  "
            "background-color:#998e90;}QPushButton:pressed {  background-image:url(%3);  "
            "background-color:#645759;}")
            .arg(folder + QStringLiteral("close_normal.png"), folder + QStringLiteral("close_hover.png"),
                 folder + QStringLiteral("close_pressed.png")));
    // The QFrame selector also matches subclasses such as QLabel, so labels inside the frame turn
    // brown too unless a sheet of their own says otherwise.
    GetFrame()->setStyleSheet(QStringLiteral("QFrame { background-color:#7b6a6d; }"));
    CreateTestWidgets();
    return true;
}

// One image serves all the states; only the colour behind it changes, so a state shows just where
// the image is transparent.
QString StudentDeviceTestWidget::GetRadioButtonStyleSheet(const QString& image)
{
    return QStringLiteral(
               "QRadioButton::indicator {  image:url(%1);border-radius:4px;}QRadioButton::indicator:unchecked {  "
               "background-color:none;}QRadioButton::indicator:unchecked:hover {  "
               "background-color:#ed7282;}QRadioButton::indicator:unchecked:pressed {  "
               "background-color:#bd3748;}QRadioButton::indicator:checked {  background-color:#e94f63;}")
        .arg(image);
}

void StudentDeviceTestWidget::CreateTestWidgets()
{
    if (HasTestWidgets())
        return;
    QStackedWidget* stack = GetStackedWidget();
    prompt_widget_ = new PromptWidget(this);
    prompt_widget_->SetStudentStyle();
    // QStackedWidget appends a page whose index lies beyond the current count, so inserting the
    // pages out of index order could leave one at a place other than its constant.
    stack->insertWidget(kPromptPage, prompt_widget_);
    playout_widget_ = new PlayoutTestWidget(this);
    playout_widget_->SetStudentStyle();
    stack->insertWidget(kVoicePage, playout_widget_);
    microphone_widget_ = new MicrophoneTestWidget(this);
    microphone_widget_->SetStudentStyle();
    stack->insertWidget(kMicPage, microphone_widget_);
    camera_widget_ = new CameraTestWidget(this);
    camera_widget_->SetStudentStyle();
    stack->insertWidget(kCameraPage, camera_widget_);
    inkboard_widget_ = new InkboardTestWidget(this);
    inkboard_widget_->InitializeWindow();
    stack->insertWidget(kInkboardPage, inkboard_widget_);
    network_widget_ = new StudentNetworkTestWidget(this);
    stack->insertWidget(kNetPage, network_widget_);
    computer_widget_ = new StudentComputerTestWidget(this);
    stack->insertWidget(kComputerPage, computer_widget_);
    // Comes last, when all seven page pointers are set.
    ConnectTestWidgets();
}

}  // namespace velqo
