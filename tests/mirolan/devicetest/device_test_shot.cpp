// device_test_shot <folder>: pictures of the teacher and student wizards on
// their network and computer pages (checking, excellent, abnormal; the
// computer figures), for looking at. Runs beside a link to the skins.
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/student_device_test_widget.h"
#include "mirolan/devicetest/teacher_device_test_widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

namespace {

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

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
    bool ok = ShootWizard(new velqo::TeacherDeviceTestWidget, folder, "teacher");
    ok &= ShootWizard(new velqo::StudentDeviceTestWidget, folder, "student");
    return ok ? 0 : 1;
}
