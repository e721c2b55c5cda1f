/*
 * Searches the application's widgets for a fixed accessible name and returns the native window id
 * of a match.
 */
#include "mirolan/constants/paint_text_dialog_lookup.h"

#include <QApplication>

namespace velqo {

const QString PAINT_TEXT_DIALOG_NAME = QStringLiteral("PaintTextDialog");

WId FindPaintTextDialogWindow()
{
    // The cast also gives null for an application object without widget support, where allWidgets
    // must not be used.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->accessibleName() == PAINT_TEXT_DIALOG_NAME)
            return widget->winId();
    }
    return 0;
}

}  // namespace velqo
