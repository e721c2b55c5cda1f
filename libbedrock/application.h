#pragma once

#include <cstdint>

namespace velqo {

// The start-up object a program's main drives: CreateApp, then Init, then Run
// when both succeeded; Uninit and ReleaseApp always; GetExitCode after Run
// (a failed start exits with 0).
class Application {
public:
    Application() = default;
    Application(const Application&) = default;
    Application& operator=(const Application&) = default;
    virtual ~Application();

    virtual bool CreateApp() = 0;
    virtual bool Init() = 0;
    virtual bool Run() = 0;
    virtual bool Uninit() = 0;
    virtual void ReleaseApp() = 0;
    virtual int32_t GetExitCode() = 0;
};

// Runs the calling contract above and returns the process exit code.
int RunApplication(Application& app);

}  // namespace velqo
