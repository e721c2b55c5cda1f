#pragma once

#include "libbedrock/abstract_process.h"

namespace velqo {

// The process list read from /proc. A process's name is the file name of its
// executable (/proc/PID/exe, else /proc/PID/comm); processes are walked in
// ascending id order. Only processes of the calling user are ever ended.
class LinuxProcess : public AbstractProcess {
public:
    bool IsRunProcess(const std::wstring& name) override;
    bool KillProcess(const std::wstring& name) override;
    uint32_t GetParentProcessId(uint32_t pid) override;
    bool GetProcessNameList(std::list<std::wstring>& names) override;
    bool GetProcessNameByProcessId(uint32_t pid, std::wstring& name) override;
    bool GetProcessIdByProcessName(const std::wstring& name, std::list<uint32_t>& ids) override;

    // Appends the id of every process of the calling user whose executable
    // is exactly this file (an absolute path; links in it are resolved).
    bool GetOwnProcessIdsByExecutable(const std::wstring& path, std::list<uint32_t>& ids);
};

// Callers written against the Windows implementation construct this name.
using WindowsProcess = LinuxProcess;

}  // namespace velqo
