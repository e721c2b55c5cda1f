#pragma once

#include "platform/exceptfilter/exception_pointers.h"

#include <sys/types.h>

namespace velqo {

struct MINIDUMP_EXCEPTION_INFORMATION {
    pid_t ThreadId = 0;
    EXCEPTION_POINTERS* ExceptionPointers = nullptr;
    bool ClientPointers = true;
};

// Writes the crash dump of the calling process into the open file, using only
// calls that are safe inside a signal handler. The dump is text in sections:
// a first line "MIROLAN CRASH DUMP 1", then "process:", "thread:",
// "signal:" (number and name), "code:", "address:" and "description:" where
// known, "registers:" (one "name 0x..." per line), "backtrace:" (one
// "#N 0x... function+0x..." per frame, from the crashing instruction when the
// registers are known), "maps:" (the process's /proc/self/maps) and "end".
// False when a write failed.
bool MiniDumpWriteDump(pid_t process_id, int file, const MINIDUMP_EXCEPTION_INFORMATION* exception);

// "SIGSEGV" and the like for the crash signals, "signal" otherwise.
const char* SignalName(int signal);

}  // namespace velqo
