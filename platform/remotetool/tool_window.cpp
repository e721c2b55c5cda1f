/*
 * Registers HWND once, through a static initialiser, so queued signals can carry it, and logs show
 * and hide requests.
 */
#include "platform/remotetool/tool_window.h"

#include <QDebug>
#include <QMetaType>

namespace velqo {

void RegisterToolWindowType()
{
    static const int id = qRegisterMetaType<HWND>("HWND");
    Q_UNUSED(id);
}

void ShowToolWindow(HWND window, bool show)
{
    qDebug().noquote() << QStringLiteral("remote tool window %1: %2").arg(window).arg(show ? "show" : "hide");
}

}  // namespace velqo
