// The crash-report sender: started by the client's crash handler with
// "-json" and a JSON text.
#include "faultmailer/command_line.h"
#include "faultmailer/faultmailer_main_window.h"
#include "libbedrock/program_names.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(velqo::program_names::kOrganizationName));
    QCoreApplication::setApplicationName(QLatin1String(velqo::program_names::kApplicationName));
    const velqo::FaultmailerCommandLine line = velqo::ParseFaultmailerCommandLine(app.arguments());
    if (line.quit)
        return 0;
    velqo::FaultmailerMainWindow window;
    window.SetToken(line.token);
    window.InitializeWindow();
    window.show();
    return app.exec();
}
