#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velqo {

// Installation states of a component, as the installer reports them.
constexpr int kInstallStateMoreData = -3;
constexpr int kInstallStateInvalidArg = -2;
constexpr int kInstallStateUnknown = -1;
constexpr int kInstallStateAbsent = 2;
constexpr int kInstallStateLocal = 3;
constexpr int kInstallStateSource = 4;

// Answers one component id: returns its state and sets path when known.
using ComponentLookup = std::function<int(const std::wstring& componentId, std::wstring& path)>;

// Replaces the lookup; an empty function restores the default, which
// answers every component from LibreOffice: installed locally, at the
// office program's path, when the program runs; unknown otherwise.
void SetComponentLookup(ComponentLookup lookup);

// The installer's component-path call: fills buffer with the path (at most
// *length characters including the NUL), sets *length to the path's length
// and returns the state; kInstallStateMoreData when the buffer is too small.
int LocateComponent(const std::wstring& componentId, wchar_t* buffer, std::uint32_t* length);

}  // namespace velqo
