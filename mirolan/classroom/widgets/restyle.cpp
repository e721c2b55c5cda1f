/*
 * Compares the sheet texts and sets only a differing one; widget must not be null.
 */
#include "mirolan/classroom/widgets/restyle.h"

#include <QWidget>

namespace velqo {

void Restyle(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

}  // namespace velqo
