#pragma once

#include "faultcatch/detached_launch.h"
#include "faultcatch/unhandle_exception_impl_more_info.h"

#include <QString>

namespace velqo {

// Writes the crash dump, then starts the report sender "faultmailer" of the
// program folder with "-json" and GetCommandAgruments(). This is the
// handler the client installs; its constructor prepares the sender's
// command line, so construct it once the application object exists.
class UnhandleExceptionFaultmailer : public UnhandleExceptionImplMoreInfo {
public:
    UnhandleExceptionFaultmailer();

    LONG UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers) override;

    // Starts the sender detached, in a session of its own; does not wait.
    void ExecuteFaultmailer();
    // {"module": "mirolan.exe", "token": "qomel", "version": "2.0.1.0"}, in
    // Qt's indented form (sorted keys, four-space indents, final line break).
    QString GetCommandAgruments();

    const DetachedLaunch& Launch() const { return launch_; }

private:
    DetachedLaunch launch_;
};

}  // namespace velqo
