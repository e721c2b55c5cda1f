#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace velqo {

// The process list, by executable file name (exact, case-sensitive match).
class AbstractProcess {
public:
    virtual ~AbstractProcess() = default;

    virtual bool IsRunProcess(const std::wstring& name) = 0;
    // Ends the first matching process only; true whenever the list could be read.
    virtual bool KillProcess(const std::wstring& name) = 0;
    // 0 when the process is not found.
    virtual uint32_t GetParentProcessId(uint32_t pid) = 0;
    // Appends every running program's name; the list is not cleared.
    virtual bool GetProcessNameList(std::list<std::wstring>& names) = 0;
    virtual bool GetProcessNameByProcessId(uint32_t pid, std::wstring& name) = 0;
    // Appends the id of every process of that name; the list is not cleared.
    virtual bool GetProcessIdByProcessName(const std::wstring& name, std::list<uint32_t>& ids) = 0;
};

}  // namespace velqo
