/*
 * Builds a styled popup menu with one entry and passes its trigger on as the RemoveCourseware
 * signal. The menu removes nothing itself; whoever connects to the signal does that.
 */
#include "libuiparts/courseware_menu.h"

#include <QAction>

namespace velqo {

CoursewareMenu::CoursewareMenu(QWidget* parent) : Menu(parent)
{
    setObjectName(QStringLiteral("menu"));
    // Appended to the sheet already set, so these rules win over earlier ones of equal weight. The
    // #menu selectors match only through the object name set above.
    setStyleSheet(
        styleSheet() +
        QStringLiteral("QMenu#menu {background: #ffffff;border: 0px solid lightgray;border-radius:10px;}"
                       "QMenu#menu::item {padding: 0px 40px 0px 30px;height: 25px;color: #da7194;}"
                       "QMenu#menu::item:selected:enabled {background: #d4d4d4;color: #da7194}"
                       "QMenu#menu::item:selected:!enabled {background: transparent;}"
                       "QMenu#menu::item:pressed {background: rgb(255, 0, 0);}"
                       "QMenu#menu::separator {height: 1px;background: lightgray;margin: 2px 0px 2px 0px;}"
                       "QMenu#menu::indicator {padding: 10px;}"));
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(10);
    setFont(font);

    remove_action_ = new QAction(QStringLiteral("移除当前课件"), this);
    addAction(remove_action_);
    // Signal to signal; the action's checked flag is dropped.
    connect(remove_action_, &QAction::triggered, this, &CoursewareMenu::RemoveCourseware);
}

CoursewareMenu::~CoursewareMenu() = default;

}  // namespace velqo
