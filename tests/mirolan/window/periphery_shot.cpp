// Saves pictures of the small windows around the main window, so that they
// can be looked at: periphery_shot <folder>. It shows the main window with
// four downloads in its list (screen grab), the About boxes and the older
// login window. Run it from the window tests' program folder (skins and
// pages beside it) under an X display.
#include "mirolan/window/about_widget.h"
#include "mirolan/window/download_widget.h"
#include "mirolan/window/classroom_enter_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_presenter.h"

#include "mirolan/legacy/login_widget.h"
#include "mirolan/session/user_manager.h"

#include "libcomms/internet_state.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

void Grab(QWidget& window, const QString& file)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(file);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    velqo::UserManager::GetInstance()->SetRole(0);

    velqo::AboutWidget about;
    Grab(about, out.filePath("about.png"));
    velqo::StudentAboutWidget student_about;
    Grab(student_about, out.filePath("about_student.png"));
    about.hide();
    student_about.hide();

    {
        // The entering dialog on both pages, in both looks; its first
        // attempt never comes while the picture is taken.
        velqo::ClassroomEnterWidget teacher;
        velqo::StudentClassroomEnterWidget student;
        for (velqo::ClassroomEnterWidget* dialog : {static_cast<velqo::ClassroomEnterWidget*>(&teacher),
                                                    static_cast<velqo::ClassroomEnterWidget*>(&student)})
            dialog->SetEnterDelay(600000);
        Grab(teacher, out.filePath("enter_loading.png"));
        teacher.OnEnterResult(false);
        Grab(teacher, out.filePath("enter_failed.png"));
        Grab(student, out.filePath("enter_loading_student.png"));
        student.OnEnterResult(false);
        Grab(student, out.filePath("enter_failed_student.png"));
    }

    velqo::InternetState monitor(QStringLiteral("localhost"), 60000);
    {
        velqo::LoginWidget login(nullptr, &monitor);
        Grab(login, out.filePath("legacy_login.png"));
        login.GetPasswordEdit()->setText("x");
        login.GetLoginButton()->click();
        Grab(login, out.filePath("legacy_login_error.png"));
    }
    velqo::UserManager::GetInstance()->SetRole(3);
    {
        velqo::LoginWidget login(nullptr, &monitor);
        Grab(login, out.filePath("legacy_login_staff.png"));
    }
    velqo::UserManager::GetInstance()->SetRole(0);

    velqo::MainWindowPresenter presenter;
    presenter.Initialize();
    presenter.Show();
    auto* window = static_cast<velqo::MainWindow*>(presenter.GetView());
    window->OnDownloadProgress("/home/user/下载/第一课 分数的意义.pdf", 1000, 400, 40, 20480, 1);
    window->OnDownloadProgress("/home/user/下载/期中复习.pptx", 1000, 1000, 100, 0, 2);
    window->OnDownloadTaskEnd(2);
    window->OnDownloadProgress("/home/user/下载/练习题.docx", 1000, 700, 70, 0, 3);
    window->OnDownloadProgress("/home/user/下载/板书.png", 1000, 1000, 100, 0, 4);
    window->OnDownloadTaskEnd(4);
    window->OnShowDownloadList(true);
    QTimer::singleShot(3000, &app, [&app, &out, window] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out.filePath("downloads_screen.png"));
        window->GetDownloadWidget()->grab().save(out.filePath("download_list.png"));
        app.quit();
    });
    return app.exec();
}
