#pragma once

#include "libbedrock/application.h"

#include <cstdint>
#include <memory>

namespace velqo {

class GoogleLogHelper;

// The client's application object: the start-up steps every way of running
// shares. Creating the Qt application object and running are left to the
// derived class.
class MirolanApplication : public Application {
public:
    MirolanApplication(int argc, char** argv);
    ~MirolanApplication() override;
    MirolanApplication(const MirolanApplication&) = delete;
    MirolanApplication& operator=(const MirolanApplication&) = delete;

    // Crash handler, "*.old" clean-up, updater start, logging. Cannot fail.
    bool Init() override;
    bool Uninit() override;
    void ReleaseApp() override;
    int32_t GetExitCode() override;

protected:
    void SetExitCode(int32_t code) { exit_code_ = code; }
    int Argc() const { return argc_; }
    char** Argv() const { return argv_; }

private:
    int argc_;
    char** argv_;
    int32_t exit_code_ = 0;
    std::unique_ptr<GoogleLogHelper> log_helper_;
};

}  // namespace velqo
