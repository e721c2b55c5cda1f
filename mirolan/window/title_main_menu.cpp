/*
 * Dresses a drop-down menu in a style sheet and a font, then gives it three entries whose triggers
 * leave as the menu's own signals. Construction leaves the menu empty; InitializeWindow does all
 * the work, so it has to run before the menu is shown.
 */
#include "mirolan/window/title_main_menu.h"

#include <QAction>

namespace velqo {

namespace {

// clang-format off
const char kMenuStyle[] =
    "QMenu {background: rgb(255, 0, 0);border: 0px solid lightgray;}"
    "QMenu::item {padding: 0px 100px 0px 20px;height: 30px;}"
    "QMenu::item:selected:enabled {background: lightgray;color: rgb(0, 255, 0);}"
    "QMenu::item:selected:!enabled {background: transparent;}"
    "QMenu::separator {height: 1px;background: lightgray;margin: 2px 0px 2px 0px;}"
    "QMenu#menu {background: rgb(109, 101, 102);border: 0px solid lightgray;}"
    "QMenu#menu::item {padding: 0px 40px 0px 30px;height: 30px;color: white;}"
    "QMenu#menu::item:selected:enabled {background: rgb(159, 143, 143);color: white;}"
    "QMenu#menu::item:selected:!enabled {background: transparent;}"
    "QMenu#menu::separator {height: 1px;background: lightgray;margin: 2px 0px 2px 0px;}"
    "QMenu#menu::indicator {padding: 10px;}";
// clang-format on

}  // namespace

TitleMainMenu::TitleMainMenu(QWidget* parent) : Menu(parent) {}

TitleMainMenu::~TitleMainMenu() = default;

bool TitleMainMenu::InitializeWindow()
{
    // The name is what the "#menu" rules of kMenuStyle match; without it the menu would fall back
    // to the plain QMenu rules with their red background.
    setObjectName(QStringLiteral("menu"));
    // Appended, so what an earlier sheet set stays unless a rule here overrides it.
    setStyleSheet(styleSheet() + QString::fromUtf8(kMenuStyle));
    setFont(QFont(QStringLiteral("Microsoft Yahei"), 10, -1, false));
    auto add = [this](const QString& text, void (TitleMainMenu::*signal)()) {
        // The menu is the action's parent and deletes it.
        auto* action = new QAction(text, this);
        addAction(action);
        connect(action, &QAction::triggered, this, signal);
    };
    add(QStringLiteral("意见反馈"), &TitleMainMenu::Feedback);
    add(QStringLiteral("关于我们"), &TitleMainMenu::AboutUs);
    add(QStringLiteral("退出登录"), &TitleMainMenu::LogOut);
    return true;
}

}  // namespace velqo
