// device_test_shot <folder> [speed-test page]: pictures of the teacher and
// student wizards on their network and computer pages (checking, excellent,
// abnormal; the computer figures), for looking at; with a page address also
// the speed-test window on it, once its measurement is done. Runs beside a
// link to the skins.
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "mirolan/devicetest/net_speed_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/student_device_test_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

using velqo::test::Settle;

bool Shoot(QWidget* window, const QDir& folder, const QString& name)
{
    Settle(150);
    const QString path = folder.filePath(name + ".png");
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

void Report(std::initializer_list<int> qualities)
{
    for (int quality : qualities)
        velqo::DeviceTestEngineEvents::GetInstance()->ReportNetworkTest(quality);
    Settle(50);
}

bool ShootWizard(velqo::DeviceTestWidgetEx* wizard, const QDir& folder, const QString& role)
{
    wizard->ShowWidget(false);
    bool ok = true;
    wizard->OnTurnPage(velqo::DeviceTestWidgetEx::kNetPage);
    ok &= Shoot(wizard, folder, role + "_network_checking");
    Report({1, 2, 1, 1});
    ok &= Shoot(wizard, folder, role + "_network_ok");
    wizard->GetNetworkWidget()->StartNetworkCheck();
    Report({5, 6, 4, 1});
    ok &= Shoot(wizard, folder, role + "_network_error");
    wizard->OnTurnPage(velqo::DeviceTestWidgetEx::kComputerPage);
    ok &= Shoot(wizard, folder, role + "_computer_checking");
    // The monitor's own samples, at once; then a fixed pair for a steady picture.
    Settle(300);
    wizard->GetComputerWidget()->OnProcessorPercent(37);
    wizard->GetComputerWidget()->OnRamPercent(62);
    ok &= Shoot(wizard, folder, role + "_computer");
    wizard->GetComputerWidget()->OnComputerChecked(false);
    ok &= Shoot(wizard, folder, role + "_computer_poor");
    wizard->OnTurnPage(velqo::DeviceTestWidgetEx::kInkboardPage);
    ok &= Shoot(wizard, folder, role + "_inkboard");
    wizard->hide();
    return ok;
}

// The web view draws outside what QWidget::grab sees: the window is taken
// from the screen.
bool ShootSpeedTest(const QString& address, const QDir& folder)
{
    velqo::NetSpeedTestWidget window(address, nullptr);
    window.move(0, 0);
    window.show();
    Settle(6000);
    const QString path = folder.filePath("speed_test.png");
    const QRect frame = window.frameGeometry();
    const bool saved = QApplication::primaryScreen()
                           ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                           .save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> [speed-test page]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    bool ok = ShootWizard(new velqo::TeacherDeviceTestWidget, folder, "teacher");
    ok &= ShootWizard(new velqo::StudentDeviceTestWidget, folder, "student");
    if (argc == 3)
        ok &= ShootSpeedTest(QString::fromLocal8Bit(argv[2]), folder);
    return ok ? 0 : 1;
}
