/*
 * Drives an Application from start-up to teardown; only GetExitCode shapes the result, since Run's
 * bool is not looked at.
 */
#include "libbedrock/application.h"

namespace velqo {

Application::~Application() = default;

int RunApplication(Application& app)
{
    const bool started = app.CreateApp() && app.Init();
    int exit_code = 0;
    if (started) {
        app.Run();
        exit_code = app.GetExitCode();
    }
    app.Uninit();
    app.ReleaseApp();
    return exit_code;
}

}  // namespace velqo
