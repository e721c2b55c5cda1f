// device_page_shot <folder>: pictures of the teacher and student wizards on
// their speaker, microphone and camera pages (test and trouble views), over
// the call engine with the audio/video stand-in's test devices, for looking
// at. Runs beside a link to the skins.
#include "mediacall/agora_av_call_engine.h"
#include "mediacall/agora_engine_holder.h"
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/devicetest/camera_test_widget.h"
#include "mirolan/devicetest/device_test_engine.h"
#include "mirolan/devicetest/microphone_test_widget.h"
#include "mirolan/devicetest/playout_test_widget.h"
#include "mirolan/devicetest/student_device_test_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "platform/rtcsdk/device_catalog.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

using velqo::test::Settle;

// Waits for the page to settle, then renders the widget itself with grab(), so other windows
// cannot cover the picture. A failed save is printed and returned, and the caller can go on with
// the next picture.
bool Shoot(QWidget* window, const QDir& folder, const QString& name, int settle_ms = 200)
{
    Settle(settle_ms);
    const QString path = folder.filePath(name + ".png");
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

// Finds the button by its label. Several views of a page may carry the same label, so isVisibleTo
// passes over those in hidden views. Without a match nothing is clicked and nothing is reported.
void Click(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisibleTo(page)) {
            button->click();
            return;
        }
}

bool ShootWizard(velqo::DeviceTestWidgetEx* wizard, const QDir& folder, const QString& role)
{
    using velqo::DeviceTestWidgetEx;
    // Shows the wizard without a modal loop, so control comes back here to turn the pages.
    wizard->ShowWidget(false);
    bool ok = true;
    wizard->OnTurnPage(DeviceTestWidgetEx::kVoicePage);
    wizard->GetPlayoutWidget()->OnSetDuration(5700);
    // The &= operator does not short-circuit: after a failed save the remaining pictures are still
    // taken and the result stays false.
    ok &= Shoot(wizard, folder, role + "_speaker", 900);
    Click(wizard->GetPlayoutWidget(), "不能");
    ok &= Shoot(wizard, folder, role + "_speaker_trouble");
    wizard->OnTurnPage(DeviceTestWidgetEx::kMicPage);
    ok &= Shoot(wizard, folder, role + "_microphone", 800);
    Click(wizard->GetMicrophoneWidget(), "不能");
    ok &= Shoot(wizard, folder, role + "_microphone_trouble");
    wizard->OnTurnPage(DeviceTestWidgetEx::kCameraPage);
    ok &= Shoot(wizard, folder, role + "_camera", 1200);
    Click(wizard->GetCameraWidget(), "不能");
    ok &= Shoot(wizard, folder, role + "_camera_trouble");
    wizard->OnCloseWidget();
    // Runs the event loop so that the closed wizard can be deleted while the engine still exists.
    Settle(100);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    // Lists only the test devices, so the pictures do not depend on the hardware of the machine.
    velqo::rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
    velqo::rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
    velqo::rtcsdk::RtcEngineContext context;
    context.broker_port = 1;
    // Declared before the engine that uses it, and so destroyed after it.
    velqo::AgoraEngineHolder holder(context);
    velqo::AgoraAvCallEngine engine(velqo::AvCallEngineCallbackQtImpl::GetInstance(), true, &holder);
    velqo::SetDeviceTestEngine(&engine);
    bool ok = ShootWizard(new velqo::TeacherDeviceTestWidget, folder, "teacher");
    ok &= ShootWizard(new velqo::StudentDeviceTestWidget, folder, "student");
    // The engine is a local of main, so the global pointer to it is cleared before it is
    // destroyed.
    velqo::SetDeviceTestEngine(nullptr);
    return ok ? 0 : 1;
}
