/*
 * Gives a main window its name, title, starting size and standard empty parts, which the window
 * owns. Call it once per window: a second call would replace the menu bar, central widget and
 * status bar, but add another tool bar.
 */
#include "libuiparts/main_window_form.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace velqo {

void SetUpMainWindowForm(QMainWindow* window, const QString& object_name, const QString& title)
{
    window->setObjectName(object_name);
    window->resize(600, 400);
    auto* menu_bar = new QMenuBar(window);
    menu_bar->setObjectName(QStringLiteral("menuBar"));
    window->setMenuBar(menu_bar);
    auto* tool_bar = new QToolBar(window);
    tool_bar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(tool_bar);
    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralWidget"));
    window->setCentralWidget(central);
    auto* status_bar = new QStatusBar(window);
    status_bar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(status_bar);
    window->setWindowTitle(title);
}

}  // namespace velqo
