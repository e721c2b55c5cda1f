/*
 * Defines the status codes shared by the query layer and the two tests that sort them into success
 * and failure by sign alone.
 */
#pragma once

#include <cstdint>

namespace velqo {
namespace wmi {

// Status codes of the query layer; negative values are failures.
using HResult = std::int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;  // success, nothing (more) to give
// The failure codes have the top bit set, so the cast to a signed 32-bit type makes them negative,
// as Failed expects.
constexpr HResult kChangedMode = static_cast<HResult>(0x80010106u);
constexpr HResult kNotInitialized = static_cast<HResult>(0x800401F0u);
constexpr HResult kBadVarType = static_cast<HResult>(0x80020008u);
constexpr HResult kBadIndex = static_cast<HResult>(0x8002000Bu);
constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult kFailed = static_cast<HResult>(0x80041001u);
constexpr HResult kNotFound = static_cast<HResult>(0x80041002u);
constexpr HResult kInvalidNamespace = static_cast<HResult>(0x8004100Eu);
constexpr HResult kInvalidClass = static_cast<HResult>(0x80041010u);
constexpr HResult kInvalidQuery = static_cast<HResult>(0x80041017u);
constexpr HResult kInvalidQueryType = static_cast<HResult>(0x80041018u);

inline bool Failed(HResult hr)
{
    return hr < 0;
}
// True for kFalse as well as kOk; compare with kOk where the difference matters.
inline bool Succeeded(HResult hr)
{
    return hr >= 0;
}

}  // namespace wmi
}  // namespace velqo
