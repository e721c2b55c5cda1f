#include "mirolan/app/mirolan_application.h"

#include "mirolan/app/google_log_helper.h"
#include "mirolan/app/startup_services.h"

namespace velqo {

MirolanApplication::MirolanApplication(int argc, char** argv) : argc_(argc), argv_(argv) {}

MirolanApplication::MirolanApplication(int value) : value_(value) {}

MirolanApplication::~MirolanApplication() = default;

bool MirolanApplication::Init()
{
    InstallCrashHandler();
    DeleteOldFiles();
    StartUpdater();
    const std::string program = argc_ > 0 && argv_ && argv_[0] ? argv_[0] : "";
    log_helper_ = std::make_unique<GoogleLogHelper>(program);
    return true;
}

bool MirolanApplication::Uninit()
{
    return true;
}

void MirolanApplication::ReleaseApp() {}

int32_t MirolanApplication::GetExitCode()
{
    return exit_code_;
}

}  // namespace velqo
