#pragma once

#include "libbedrock/application.h"

#include <cstdint>
#include <memory>
#include <string>

class QApplication;

namespace velqo {

class GoogleLogHelper;

// The client's application object: the start-up steps every way of running
// shares. Its own CreateApp and Run are the plain variants (a plain Qt
// application, the older login window, then the main window in its shadow
// frame); main drives MirolanApplicationEx, which replaces both.
class MirolanApplication : public Application {
public:
    MirolanApplication(int argc, char** argv);
    // Without process arguments; value is only kept.
    explicit MirolanApplication(int value);
    ~MirolanApplication() override;
    MirolanApplication(const MirolanApplication&) = delete;
    MirolanApplication& operator=(const MirolanApplication&) = delete;

    // A plain QApplication over the process arguments. Always true.
    bool CreateApp() override;
    // Crash handler, "*.old" clean-up, updater start, logging. Cannot fail.
    bool Init() override;
    // The older login window; after a login, the engines and the main window
    // in its shadow frame until the event loop ends. Always true.
    bool Run() override;
    bool Uninit() override;
    void ReleaseApp() override;
    int32_t GetExitCode() override;

    QApplication* GetApplication() const { return application_; }
    int GetValue() const { return value_; }
    const std::wstring& GetText() const { return text_; }
    void SetText(const std::wstring& text) { text_ = text; }
    void SetExitCode(int32_t code) { exit_code_ = code; }

protected:
    int Argc() const { return argc_; }
    char** Argv() const { return argv_; }

private:
    int value_ = 0;
    std::wstring text_;
    std::unique_ptr<GoogleLogHelper> log_helper_;
    QApplication* application_ = nullptr;  // the plain variant's; never deleted
    int argc_ = 0;
    char** argv_ = nullptr;
    int32_t exit_code_ = 0;
};

}  // namespace velqo
