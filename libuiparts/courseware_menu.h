#pragma once

#include "libuiparts/menu.h"

class QAction;

namespace velqo {

// The right-click menu of the courseware thumbnails: one entry that removes
// the current courseware.
class Q_DECL_HIDDEN CoursewareMenu : public Menu {
    Q_OBJECT
public:
    explicit CoursewareMenu(QWidget* parent);
    ~CoursewareMenu() override;

signals:
    void RemoveCourseware();

private:
    QAction* remove_action_ = nullptr;
};

}  // namespace velqo
