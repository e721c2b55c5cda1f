// The updater: checks the published client version, shows the release notes,
// downloads, verifies and installs the changed files and starts the client
// again. The client starts it with "-update -startup -silent".
#include "libbedrock/program_names.h"
#include "update/update_flags.h"
#include "update/update_presenter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <memory>

namespace {

// Ends the program when the updater's window is closed, hidden or not; the
// question box closing must not end it.
class QuitOnClose : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            QCoreApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(velqo::program_names::kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(velqo::program_names::kApplicationName));
    const velqo::UpdateFlags flags = velqo::GetUpdateFlags();
    if (!flags.update)
        return 0;
    QApplication::setQuitOnLastWindowClosed(false);

    QuitOnClose quit_on_close;
    auto presenter = std::make_unique<velqo::UpdatePresenter>();
    presenter->Initialize();
    presenter->GetView()->installEventFilter(&quit_on_close);
    if (!flags.silent && !flags.startup)
        presenter->GetView()->show();
    else
        presenter->GetView()->hide();
    const int result = app->exec();
    presenter.reset();
    app.reset();
    return result;
}
