// Logs in at the backend of the program folder's "mirolan.cfg" and shows the
// main window with its home page for a while, so that it can be looked at;
// saves the whole screen at the end when given a file:
// home_page_shot <account> <password> <role> [seconds] [picture.png] [page]
// where the last word is "courseware" (the lesson's courseware pop-up over
// the window), "disconnected" (the home page replaced by the local page
// shown when it cannot load) or "click:<selector>" (halfway through, the
// page's element is clicked, as a user opening a form from the page would). Run it from the window tests'
// program folder under an X display, with devserver answering at the configured address.
#include "mirolan/window/course_widget.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window_presenter.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "libpagehost/qcef_web_view.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "home_page_shot <account> <password> <role> [seconds] [picture.png] [page]\n");
        return 2;
    }
    const int role = QString::fromLocal8Bit(argv[3]).toInt();
    const int seconds = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 10;
    const QString picture = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    const QString page = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    velqo::UserManager* store = velqo::UserManager::GetInstance();
    store->SetRole(role);
    velqo::BackendServer::GetInstance()->ReqLogin(argv[1], argv[2], false);
    velqo::UserInfo user;
    store->GetUserInfo(user);
    velqo::LoginUserRecord* record = velqo::GetLoginUserRecord();
    record->token = store->GetToken();
    record->userName = user.userName_;
    if (record->token.empty())
        std::fprintf(stderr, "login failed; the page shows no user\n");
    velqo::MainWindowPresenter presenter;
    presenter.Initialize();
    presenter.Show();
    std::unique_ptr<velqo::CourseWidget> popup;
    if (page == QLatin1String("courseware")) {
        popup = std::make_unique<velqo::CourseWidget>(presenter.GetView());
        popup->move(presenter.GetView()->mapToGlobal(QPoint(560, 20)));
        popup->show();
    }
    auto* home = presenter.GetView()->findChild<velqo::HomePageWebWidget*>();
    if (page == QLatin1String("disconnected"))
        home->ShowDisconnectedPage();
    if (page.startsWith(QLatin1String("click:"))) {
        const QString script = QStringLiteral("document.querySelector('%1').click()").arg(page.mid(6));
        QTimer::singleShot(seconds * 500, home,
                           [home, script] { home->view()->browserWidget()->page()->runJavaScript(script); });
    }
    QTimer::singleShot(seconds * 1000, &app, [&app, picture] {
        if (!picture.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
        app.quit();
    });
    return app.exec();
}
