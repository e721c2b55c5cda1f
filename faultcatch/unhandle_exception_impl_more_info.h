#pragma once

#include "faultcatch/abstract_unhandled_exception.h"
#include "faultcatch/crash_dump_name.h"

#include <string>

namespace velqo {

// Writes a crash dump into the crash folder. The folder (created now), the
// program's file name and its version are prepared by the constructor, so
// construct it once the application object exists.
class UnhandleExceptionImplMoreInfo : public MinidumpUnhandleException {
public:
    UnhandleExceptionImplMoreInfo();

    // Writes "<crash folder>/<program>-<version>-YYYYMMDDhhmmss-<pid>-<tid>.dmp"
    // (local time; version "0.0.0.0" when the program file carries none);
    // always EXCEPTION_EXECUTE_HANDLER, whatever failed.
    LONG UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers) override;

    // The crash folder, created when missing.
    std::wstring GetFaultmailerDirPath();

    const CrashDumpName& DumpName() const { return dump_name_; }

private:
    CrashDumpName dump_name_;
};

}  // namespace velqo
