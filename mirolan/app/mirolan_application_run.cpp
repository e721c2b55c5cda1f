// The plain variants of creating the Qt application object and of running.
#include "mirolan/app/mirolan_application.h"

#include "mirolan/app/av_engines.h"
#include "mirolan/legacy/login_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_presenter.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/shadow_window.h"
#include "libuiparts/shared_toast.h"

#include <QApplication>

#include <memory>

namespace velqo {

namespace {

// QApplication keeps a reference to the argument count for its whole life.
int& PlainArgumentCount()
{
    static int count = 0;
    return count;
}

}  // namespace

bool MirolanApplication::CreateApp()
{
    PlainArgumentCount() = argc_;
    application_ = new QApplication(PlainArgumentCount(), argv_);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    return true;
}

bool MirolanApplication::Run()
{
    creatTransientMessage();
    {
        LoginWidget login;
        SetExitCode(ModalHook::Run(&login, [&login] { return login.exec(); }));
    }
    if (exit_code_ == 1) {
        InitAvEngines();
        auto window = std::make_unique<MainWindow>(nullptr);
        std::unique_ptr<ShadowWindow> shadow(FrameMainWindow(window.get()));
        shadow->show();
        window->show();
        SetExitCode(QApplication::exec());
        // The window first: it tells its shadow when it goes.
        window.reset();
        shadow.reset();
    }
    destroyTransientMessage();
    return true;
}

}  // namespace velqo
