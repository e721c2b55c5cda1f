// Shows the main window of a role for a while, so that it can be looked at,
// and saves the whole screen at the end when given a file:
// main_window_shot <role> [seconds] [picture.png] [reconnect], the last word
// also showing the network-error dialog over the window. Run it from the window
// tests' program folder (skins and pages beside it) under an X display.
#include "mirolan/window/main_window_presenter.h"
#include "mirolan/window/network_reconnect_widget.h"

#include "mirolan/session/user_manager.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    const int role = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    velqo::UserManager::GetInstance()->SetRole(role);
    velqo::MainWindowPresenter presenter;
    presenter.Initialize();
    presenter.Show();
    velqo::NetworkReconnectWidget reconnect(role, presenter.GetView());
    if (argc > 4 && QLatin1String(argv[4]) == QLatin1String("reconnect"))
        reconnect.show();
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QTimer::singleShot(seconds * 1000, &app, [&app, picture] {
        if (!picture.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
        app.quit();
    });
    return app.exec();
}
