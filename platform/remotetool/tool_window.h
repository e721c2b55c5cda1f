#pragma once

#include <QtGlobal>

namespace velqo {

// The remote-control program's window as the driver knows it: the process id
// of the copy whose account was read, 0 for none. The program keeps no
// window that this system could show or hide, so the calls below only log.
using HWND = qint64;

// Registers HWND with the meta-type system under the name "HWND" (once).
void RegisterToolWindowType();

void ShowToolWindow(HWND window, bool show);

}  // namespace velqo
