#pragma once

#include <QString>

class QMainWindow;

namespace velqo {

// Lays out a designer-made main window: object name, 600 x 400, a menu bar
// "menuBar", a tool bar "mainToolBar", a central widget "centralWidget", a
// status bar "statusBar" and the title.
void SetUpMainWindowForm(QMainWindow* window, const QString& object_name, const QString& title);

}  // namespace velqo
