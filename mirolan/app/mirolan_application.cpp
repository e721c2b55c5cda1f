#include "mirolan/app/mirolan_application.h"

#include "mirolan/app/google_log_helper.h"
#include "mirolan/app/startup_services.h"

#include "libbedrock/program_end.h"

#include <glog/logging.h>

namespace velqo {

namespace {
// The whole stop sequence; the program ends well within 5 s of its last
// window.
constexpr int kProgramEndMs = 3500;
}  // namespace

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
    // The workers stop here, after the event loop: the Qt application
    // object is never destroyed, so its post routines would never run.
    if (!ProgramEnd::Run(kProgramEndMs))
        LOG(WARNING) << "program end: a worker did not stop in time";
    return true;
}

void MirolanApplication::ReleaseApp() {}

int32_t MirolanApplication::GetExitCode()
{
    return exit_code_;
}

}  // namespace velqo
