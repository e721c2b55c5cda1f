#pragma once

#include <string>

namespace velqo {
namespace os {

// The texts the reader writes to its sink.
inline std::wstring QueryFailure(const wchar_t* what)
{
    return std::wstring(L"Query for ") + what + L" failed. Error code = 0x";
}

inline std::wstring ExceptionText(const wchar_t* operation)
{
    return std::wstring(operation) + L" Exception.";
}

}  // namespace os
}  // namespace velqo
