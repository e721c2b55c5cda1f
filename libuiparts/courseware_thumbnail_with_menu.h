#pragma once

#include "libuiparts/courseware_thumbnail.h"

namespace velqo {

class Menu;

// Courseware thumbnails with a right-click menu that removes the current
// courseware.
class CoursewareThumbnailWithMenu : public CoursewareThumbnail {
    Q_OBJECT
public:
    explicit CoursewareThumbnailWithMenu(QWidget* parent = nullptr);
    ~CoursewareThumbnailWithMenu() override;

signals:
    void RemoveCoursewareMenuItem(const QString& courseware_id);

public slots:
    // Removes the current courseware and announces its id; nothing when no
    // courseware is listed.
    virtual void OnRemoveCourseware();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The library's own courseware menu (typed by its exported base); a
    // child of the panel, freed with it.
    Menu* menu_ = nullptr;
};

}  // namespace velqo
