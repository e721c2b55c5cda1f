/*
 * Leaves the window's whole set-up to the shared form helper.
 */
#include "update/update.h"

#include "libuiparts/main_window_form.h"

namespace velqo {

Update::Update(QWidget* parent) : QMainWindow(parent)
{
    SetUpMainWindowForm(this, QStringLiteral("UpdateClass"), QStringLiteral("Update"));
}

}  // namespace velqo
