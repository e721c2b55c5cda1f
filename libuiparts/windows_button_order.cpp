/*
 * Answers the dialog button layout hint with the Windows order and leaves the other hints to the
 * base proxy style.
 */
#include "libuiparts/windows_button_order.h"

#include <QDialogButtonBox>

namespace velqo {

int WindowsButtonOrderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                       QStyleHintReturn* returnData) const
{
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::WinLayout;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace velqo
