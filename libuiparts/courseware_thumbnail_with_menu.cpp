/*
 * Adds a right-click menu to the courseware thumbnails. A right press runs the menu modally
 * through ModalHook; its entry comes back as a signal to OnRemoveCourseware, which removes the
 * current courseware and announces its id.
 */
#include "libuiparts/courseware_thumbnail_with_menu.h"

#include "libbedrock/modal_hook.h"
#include "libuiparts/courseware_menu.h"

#include <QMouseEvent>

namespace velqo {

CoursewareThumbnailWithMenu::CoursewareThumbnailWithMenu(QWidget* parent) : CoursewareThumbnail(parent)
{
    auto* menu = new CoursewareMenu(this);
    connect(menu, &CoursewareMenu::RemoveCourseware, this, &CoursewareThumbnailWithMenu::OnRemoveCourseware);
    menu_ = menu;
}

CoursewareThumbnailWithMenu::~CoursewareThumbnailWithMenu() = default;

// Every press stops here; a right press over listed coursewares opens the
// menu where it was pressed.
void CoursewareThumbnailWithMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton || GetToolBoxManager()->GetSectionSize() == 0)
        return;
    // The menu opens at global coordinates, while the event's position is relative to this widget.
    const QPoint at = mapToGlobal(event->pos());
    ModalHook::Run(menu_, [this, at] {
        menu_->exec(at);
        return 0;
    });
}

void CoursewareThumbnailWithMenu::OnRemoveCourseware()
{
    if (!GetToolBoxManager()->GetAt(GetCurrentCourseware()))
        return;
    // Read before the removal; afterwards the current index stands for another courseware or none.
    const QString id = GetCurrentCoursewareIdByIndex(GetCurrentCourseware());
    RemoveCourseware(id);
    emit RemoveCoursewareMenuItem(id);
}

}  // namespace velqo
