// Runs an install pass from a staged folder over a program folder and ends
// itself with SIGKILL right after the chosen step, as an updater killed in
// the middle of an install. Arguments: staged folder, program folder,
// "renamed" or "written", and the step's number (1 for the first).
#include "update/install_pass.h"

#include <QString>

#include <csignal>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 5)
        return 2;
    const QString step_name = QString::fromLocal8Bit(argv[3]);
    const velqo::InstallPass::Step wanted = step_name == QLatin1String("written")
                                                ? velqo::InstallPass::Step::kWritten
                                                : velqo::InstallPass::Step::kRenamed;
    const int number = std::atoi(argv[4]);
    int seen = 0;
    velqo::InstallPass pass(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    pass.SetObserver([&](velqo::InstallPass::Step step, const QString&) {
        if (step == wanted && ++seen == number)
            std::raise(SIGKILL);
    });
    const int failures = pass.CopyDownloads();
    pass.CommitOrRollback(failures);
    return 3;  // the step never came
}
