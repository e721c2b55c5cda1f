/*
 * Builds pop-up menus whose look comes from one style sheet applied on construction, and forms the
 * picture paths for menu entries under the skins folder.
 */
#include "libuiparts/menu.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"

namespace velqo {

Menu::Menu(QWidget* parent) : QMenu(parent)
{
    InitWindow();
}

Menu::~Menu() = default;

void Menu::InitWindow()
{
    // The QMenu#menu rules below match on this object name; under another name only the general
    // QMenu rules apply.
    setObjectName(QStringLiteral("menu"));
    setStyleSheet(styleSheet() +
                  QStringLiteral(
                      "QMenu {background: white;border: 1px solid lightgray;}QMenu::item {padding: 0px 100px "
                      "0px 20px;height: 30px;}QMenu::item:selected:enabled {background: lightgray;color: "
                      "white;}QMenu::item:selected:!enabled {background: transparent;}QMenu::separator "
                      "{height: 1px;background: lightgray;margin: 2px 0px 2px 0px;}QMenu#menu {background: "
                      "white;border: 1px solid lightgray;}QMenu#menu::item {padding: 0px 40px 0px "
                      "30px;height: 30px;}QMenu#menu::item:selected:enabled {background: lightgray;color: "
                      "white;}QMenu#menu::item:selected:!enabled {background: "
                      "transparent;}QMenu#menu::separator {height: 1px;background: lightgray;margin: 2px "
                      "0px 2px 0px;}QMenu#menu::indicator {padding: 10px;}"));
}

QString MenuPicturePath(const QString& name)
{
    // No separator is put before name, so the caller supplies it: "/a.png" gives
    // "/default/main_menu/a.png" below the skins folder.
    return UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/main_menu") + name;
}

}  // namespace velqo
