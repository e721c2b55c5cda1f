#pragma once

#include "libuiparts/thumbnail_preview.h"

namespace velqo {

// The page thumbnails of the open coursewares: one section per courseware,
// keyed by the courseware id; thumbnails keyed by page id.
class CoursewareThumbnail : public ThumbnailPreview {
    Q_OBJECT
public:
    explicit CoursewareThumbnail(QWidget* parent = nullptr);
    ~CoursewareThumbnail() override;

    using ThumbnailPreview::SetCheckSelected;

    // Adds the courseware's section and makes it current; returns 0.
    virtual int AddCourseware(const QString& name, const QString& courseware_id);
    // Adds the page once per page id; an unknown courseware adds nothing.
    virtual void AddCoursewarePage(const QString& courseware_id, const QString& image_file,
                                   const QString& page_id);
    virtual int GetCurrentCourseware();
    virtual void RemoveCourseware(const QString& courseware_id);
    // Takes the page's thumbnail away; the rest of the courseware is
    // numbered again from 1.
    virtual void RemoveCoursewarePage(const QString& courseware_id, const QString& page_id);
    virtual void SetCoursewarePageImage(const QString& courseware_id, int index, const QPixmap& image);
    virtual void SetCoursewarePageImage(const QString& courseware_id, const QString& page_id,
                                        const QPixmap& image);
    // Selects the page of the current courseware and unselects its others.
    virtual void SetCheckSelected(int index);
    // Selects the page; others keep their state.
    virtual void SetCheckSelected(const QString& courseware_id, const QString& page_id);
    // Null (index untouched) when no section has the id.
    virtual Section* LookupSectionByCoursewareId(const QString& courseware_id, int& index);
    virtual ThumbnailItem* LookupThumbnailItemByCoursewarePageId(Section* section, const QString& page_id);
    // Empty when there is no such section.
    virtual QString GetCurrentCoursewareIdByIndex(int index);
    virtual QString GetCurrentCoursewareId();

    void RemoveSlide(int section, int index) override;

signals:
    // Declared for callers; never emitted here.
    void SigCoursewareClicked(int index);
    void SigCoursewareClicked(const QString& section_id);
    // A downward wheel turn at a new height, with its (negative) delta.
    void SigScrollbarMaxSize(int size);

public slots:
    void OnCoursewareClicked(int index);
    void OnValueChanged(int value);

protected:
    void wheelEvent(QWheelEvent* event) override;
    QString GetToolBoxStyleSheet();
    void InitWindow();

private:
    int last_wheel_y_ = 0;
};

}  // namespace velqo
