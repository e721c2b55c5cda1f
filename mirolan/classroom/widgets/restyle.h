// Style sheets set again and again by state updates that change nothing.
#pragma once

#include <QString>

class QWidget;

namespace velqo {

// Gives widget the sheet unless it has it already: setting a style sheet
// polishes the widget again, reloads its pictures and repaints it, which
// periodic state updates (volume, quality) would otherwise pay each time.
void Restyle(QWidget* widget, const QString& sheet);

}  // namespace velqo
