#pragma once

#include "libbedrock/application.h"

namespace velqo {

// The updater's application object. Its main builds the Qt application and
// the presenter itself, so nothing constructs this; every step fails.
class UpdateApplication : public Application {
public:
    bool CreateApp() override { return false; }
    bool Init() override { return false; }
    bool Run() override { return false; }
    bool Uninit() override { return false; }
    void ReleaseApp() override {}
    int32_t GetExitCode() override { return -1; }
};

}  // namespace velqo
