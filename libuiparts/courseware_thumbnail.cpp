/*
 * Maps courseware and page ids onto the sections and slides of a tool box. The calls that take ids
 * find the section first and then the slide, both by linear search, and act on the positions or
 * items found; an id that is not found makes the call do nothing. A change of the current section
 * goes out as SigCoursewareClicked with the courseware's id, and downward wheel turns go out as
 * SigScrollbarMaxSize.
 */
#include "libuiparts/courseware_thumbnail.h"

#include "libuiparts/thumbnail_item.h"

#include <QLayout>
#include <QWheelEvent>

namespace velqo {

CoursewareThumbnail::CoursewareThumbnail(QWidget* parent) : ThumbnailPreview(parent)
{
    InitWindow();
    // currentChanged also fires for changes made in code, so AddCourseware can lead to
    // SigCoursewareClicked without any click.
    connect(this, &QToolBox::currentChanged, this, &CoursewareThumbnail::OnCoursewareClicked);
}

CoursewareThumbnail::~CoursewareThumbnail() = default;

void CoursewareThumbnail::InitWindow()
{
    setStyleSheet(GetToolBoxStyleSheet());
}

int CoursewareThumbnail::AddCourseware(const QString& name, const QString& courseware_id)
{
    AddSection(name, courseware_id);
    // Selects the last section, on the footing that AddSection appends.
    setCurrentIndex(count() - 1);
    return 0;
}

void CoursewareThumbnail::AddCoursewarePage(const QString& courseware_id, const QString& image_file,
                                            const QString& page_id)
{
    int index = -1;
    Section* section = LookupSectionByCoursewareId(courseware_id, index);
    // Page ids need to be unique only within their courseware; the same page id may occur in
    // another one.
    if (!section || LookupThumbnailItemByCoursewarePageId(section, page_id))
        return;
    // AddSlide's outcome is read from the slide count. With 3 slides before and 4 after, the new
    // one is at index 3 and gets the id; if the count has not grown, there is no new item to
    // label.
    const int before = section->GetSlideSize();
    // An unreadable file gives a null pixmap, which is passed on all the same;
    // SetCoursewarePageImage can set a picture later.
    AddSlide(index, QPixmap(image_file));
    if (section->GetSlideSize() > before)
        section->GetAt(before)->SetId(page_id);
}

int CoursewareThumbnail::GetCurrentCourseware()
{
    return GetCurrentSectionIndex();
}

void CoursewareThumbnail::RemoveCourseware(const QString& courseware_id)
{
    int index = -1;
    // Removes one section, the first with this id.
    if (LookupSectionByCoursewareId(courseware_id, index))
        RemoveSection(index);
}

void CoursewareThumbnail::RemoveCoursewarePage(const QString& courseware_id, const QString& page_id)
{
    int index = -1;
    Section* section = LookupSectionByCoursewareId(courseware_id, index);
    // The lookup accepts a null section, so the one check below covers both an unknown courseware
    // and an unknown page, and section is not null after it.
    ThumbnailItem* item = LookupThumbnailItemByCoursewarePageId(section, page_id);
    if (!item)
        return;
    // RemoveSlide works by position, so the item found is turned back into its index first.
    for (int i = 0; i < section->GetSlideSize(); ++i) {
        if (section->GetAt(i) == item) {
            RemoveSlide(index, i);
            return;
        }
    }
}

// Takes positions, not ids. The item is detached from its section before it is deleted, so the
// section does not keep a dangling pointer, and the remaining slides are then numbered again.
void CoursewareThumbnail::RemoveSlide(int section, int index)
{
    Section* owner = GetToolBoxManager()->GetAt(section);
    ThumbnailItem* item = owner ? owner->GetAt(index) : nullptr;
    if (!item)
        return;
    owner->RemoveSlide(index);
    // Its place among all thumbnails stays, empty, so the other click
    // numbers hold.
    delete item;
    // Counts only the items present, so the numbers have no gaps: after the second of four slides
    // is removed, the rest read 1, 2, 3.
    int number = 0;
    for (int i = 0; i < owner->GetSlideSize(); ++i)
        if (ThumbnailItem* rest = owner->GetAt(i))
            rest->SetNumber(++number);
}

// Here index is the slide's position within its courseware, counted from 0, not its displayed
// number and not the section's index.
void CoursewareThumbnail::SetCoursewarePageImage(const QString& courseware_id, int index,
                                                 const QPixmap& image)
{
    int section_index = -1;
    Section* section = LookupSectionByCoursewareId(courseware_id, section_index);
    ThumbnailItem* item = section ? section->GetAt(index) : nullptr;
    if (item)
        item->setIcon(QIcon(image));
}

void CoursewareThumbnail::SetCoursewarePageImage(const QString& courseware_id, const QString& page_id,
                                                 const QPixmap& image)
{
    int index = -1;
    Section* section = LookupSectionByCoursewareId(courseware_id, index);
    // The null section of an unknown courseware ends up as a null item here, so nothing is set.
    if (ThumbnailItem* item = LookupThumbnailItemByCoursewarePageId(section, page_id))
        item->setIcon(QIcon(image));
}

// Goes through the whole current section so that at most one slide stays pressed. An index that
// matches no slide, such as -1, unselects them all.
void CoursewareThumbnail::SetCheckSelected(int index)
{
    Section* current = GetToolBoxManager()->GetAt(currentIndex());
    if (!current)
        return;
    for (int i = 0; i < current->GetSlideSize(); ++i)
        if (ThumbnailItem* item = current->GetAt(i))
            item->setMousePress(i == index);
}

// Only ever adds to the selection and works in sections that are not current; use the index
// overload to leave a single page selected.
void CoursewareThumbnail::SetCheckSelected(const QString& courseware_id, const QString& page_id)
{
    int index = -1;
    Section* section = LookupSectionByCoursewareId(courseware_id, index);
    if (ThumbnailItem* item = LookupThumbnailItemByCoursewarePageId(section, page_id))
        item->setMousePress(true);
}

// Returns the first match, so with a repeated id only the earliest section can be reached by id.
// On success index holds the section's position, as RemoveSection and AddSlide take it.
Section* CoursewareThumbnail::LookupSectionByCoursewareId(const QString& courseware_id, int& index)
{
    ToolBoxManager* sections = GetToolBoxManager();
    for (int i = 0; i < sections->GetSectionSize(); ++i) {
        if (sections->GetAt(i)->GetSectionId() == courseware_id) {
            index = i;
            return sections->GetAt(i);
        }
    }
    return nullptr;
}

ThumbnailItem* CoursewareThumbnail::LookupThumbnailItemByCoursewarePageId(Section* section,
                                                                          const QString& page_id)
{
    if (!section)
        return nullptr;
    for (int i = 0; i < section->GetSlideSize(); ++i) {
        ThumbnailItem* item = section->GetAt(i);
        // Null entries are skipped rather than ending the search.
        if (item && item->GetId() == page_id)
            return item;
    }
    return nullptr;
}

QString CoursewareThumbnail::GetCurrentCoursewareIdByIndex(int index)
{
    Section* section = GetToolBoxManager()->GetAt(index);
    return section ? section->GetSectionId() : QString();
}

QString CoursewareThumbnail::GetCurrentCoursewareId()
{
    return GetCurrentCoursewareIdByIndex(currentIndex());
}

// QToolBox reports -1 when no item is current, for instance after the last courseware is removed;
// nothing is emitted then.
void CoursewareThumbnail::OnCoursewareClicked(int index)
{
    if (index >= 0)
        emit SigCoursewareClicked(GetCurrentCoursewareIdByIndex(index));
}

void CoursewareThumbnail::OnValueChanged(int) {}

// Reports each downward turn once per height, so preloading starts once
// per position. No turn goes on to the tool box.
void CoursewareThumbnail::wheelEvent(QWheelEvent* event)
{
    // Negative means the wheel was turned towards the user. Upward turns and purely horizontal
    // ones (y of 0) stop here and leave the remembered height as it was.
    const int delta = event->angleDelta().y();
    if (delta >= 0)
        return;
    const int y = int(event->globalPosition().y());
    // Turns at heights 300, 300 and 310 give two signals, for the first and the third. Only the
    // last height is kept, so going back to 300 after that reports again.
    if (y == last_wheel_y_)
        return;
    last_wheel_y_ = y;
    emit SigScrollbarMaxSize(delta);
}

// One sheet for the whole panel: set on the tool box, it also reaches the scroll bars of its child
// widgets, because style sheets cascade to descendants.
QString CoursewareThumbnail::GetToolBoxStyleSheet()
{
    return QStringLiteral(
        "QToolBox {background-color: rgb(224, 224, 224)}"
        "QToolBox::tab {background-color: rgb(255, 255, 255);border-width: 30;border-height: 30}"
        "QToolBox::tab:first {background-color: rgb(255, 255, 255);border-width: 30;border-height: 30}"
        "QToolBox::tab:last {background-color: rgb(255, 255, 255);border-width: 28;}"
        "QToolBox::tab:selected {border-image: url(d:/tab.png) 28;background-color: rgb(255, 255, "
        "255);font: bold;color: black;}"
        "QScrollBar:vertical {width:8px;background:rgba(0,0,0,0%);margin:0px,0px,0px,0px;"
        "padding-top:9px;padding-bottom:9px;}"
        "QScrollBar::handle:vertical {width:8px;background:rgba(0,0,0,25%);border-radius:4px;"
        "min-height:20;}"
        "QScrollBar::handle:vertical:hover {width:8px;background:rgba(0,0,0,50%);"
        "border-radius:4px;min-height:20;}"
        "QScrollBar::add-line:vertical {height:9px;width:8px;border-image:url(d:/images/scrollbar/"
        "downnormal.png);subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical {height:9px;width:8px;border-image:url(d:/images/scrollbar/"
        "upnormal.png);subcontrol-position:top;}"
        "QScrollBar::add-line:vertical:hover {height:9px;width:8px;border-image:url(d:/images/"
        "scrollbar/downover.png);subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical:hover {height:9px;width:8px;border-image:url(d:/images/"
        "scrollbar/upover.png);subcontrol-position:top;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background:rgba(0,0,0,10%);"
        "border-radius:4px;}"
        "QScrollBar:horizontal {height:12px;border:1px solid rgba(0,0,0,50);margin:0px,0px,0px,0px;"
        "padding-left:15px;padding-right:15px;}"
        "QScrollBar::handle:horizontal {height:16px;background:rgba(0,0,0,25%);min-width:20;}"
        "QScrollBar::handle:horizontal:hover {background:rgba(0,0,0,50%);border:0px "
        "rgba(0,0,0,25%);}"
        "QScrollBar::sub-line:horizontal {width:15px;border-image:url(:/Res/scroll_left.png);"
        "subcontrol-position:left;}"
        "QScrollBar::sub-line:horizontal:hover {width:15px;background:rgba(0,0,0,25%);"
        "subcontrol-position:left;}"
        "QScrollBar::add-line:horizontal {width:15px;border-image:url(:/Res/scroll_right.png);"
        "subcontrol-position:right;}"
        "QScrollBar::add-line:horizontal:hover {width:15px;background:rgba(0,0,0,25%);"
        "subcontrol-position:right;}"
        "QScrollBar::add-page:horizontal {background:rgb(255,255,255);}"
        "QScrollBar::sub-page:horizontal {background:rgb(255,255,255);}");
}

}  // namespace velqo
