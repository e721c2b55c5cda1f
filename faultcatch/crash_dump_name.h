#pragma once

#include "platform/exceptfilter/local_time.h"
#include "platform/exceptfilter/signal_safe_text.h"

#include <string>

namespace velqo {

// Where a crash dump goes and what it is called. Folder, program name and
// version are fixed in advance; time and ids are filled in at the crash
// with signal-safe calls only.
class CrashDumpName {
public:
    CrashDumpName() = default;
    // folder as file-system bytes without a trailing "/".
    CrashDumpName(std::string folder, std::string process, std::string version);

    // "<folder>/<process>-<version>-YYYYMMDDhhmmss-<pid>-<tid>.dmp"; false
    // (and no path) when it does not fit the buffer.
    bool Format(const SYSTEMTIME& time, long process_id, long thread_id, SignalSafeText& path) const;
    // Creates the folder and any missing parent.
    void CreateFolder() const;

    const std::string& Folder() const { return folder_; }
    const std::string& Process() const { return process_; }
    const std::string& Version() const { return version_; }

private:
    std::string folder_;
    std::string process_;
    std::string version_;
};

}  // namespace velqo
