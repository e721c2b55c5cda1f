/*
 * Builds a plain main window by passing its names to the shared form setup.
 */
#include "faultmailer/faultmailer.h"

#include "libuiparts/main_window_form.h"

namespace velqo {

Faultmailer::Faultmailer(QWidget* parent) : QMainWindow(parent)
{
    SetUpMainWindowForm(this, QStringLiteral("FaultmailerClass"), QStringLiteral("Faultmailer"));
}

}  // namespace velqo
