// The pages of one open board entry: a courseware, whose pages are
// downloaded images, or the whiteboards, whose pages are blank. It knows the
// page on the board, which page images are on disk and the strokes drawn
// on every page, so that turning pages keeps each page's drawing. A plain
// value: copies share the strokes, never copy them.
#pragma once

#include "libbedrock/api/courseware_records.h"
#include "mirolan/board/paint_area.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velqo {

class CoursewareDataManager {
public:
    // Takes the pages of images (an empty list is ignored): size and id
    // come from the first image, every page starts without strokes and not
    // loaded, and the first page is current.
    void SetImageList(const std::vector<CoursewareImage>& images);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }
    int GetPageCount() const { return page_count_; }
    int GetCurrentPage() const { return current_page_; }
    void SetCurrentPage(int page) { current_page_ = page; }
    std::string GetId() const { return id_; }
    void SetId(const std::string& id) { id_ = id; }
    QString GetName() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    // A null board is ignored.
    void SetPaintArea(PaintArea* area);
    PaintArea* GetPaintArea() const { return paint_area_; }
    const std::vector<CoursewareImage>& GetImages() const { return images_; }

    // The current page's image address; empty when there is none.
    QString GetCurrentImageUrl() const;
    bool IsCurrentImageUrl(const QString& url) const;
    // True while nothing was ever registered; a page missing from the
    // register counts as not loaded.
    bool IsPageLoaded(int page) const;
    void SetPageLoaded(int page, bool loaded);
    QString GetPageImagePath(int page) const;

    // Strokes of a page. Page numbers outside the pages are ignored.
    void AddPageStroke(int page, PaintStrokePtr stroke);
    // Keeps every stroke on the board, own and received, with page; with
    // none on the board the stored ones stay, unless force empties them.
    void SaveStrokes(int page, bool force);
    std::vector<PaintStrokePtr> GetCurrentPageStrokes();
    std::vector<PaintStrokePtr> GetPageStrokes(int page) const;
    bool HasPageStrokes(int page) const;
    // Puts the page's stored strokes back on the board as own strokes.
    void ShowPageStrokes(int page);
    void ClearCurrentPageStrokes();
    void ClearPageStrokes(int page);
    // Adds to page the strokes of incoming that it does not hold yet (each
    // held stroke answers for one incoming copy, IsSameStroke); nothing it
    // holds goes. The board is not touched: a caller merging into the
    // shown page saves and clears the board first (CoursewaresManager::
    // SaveCurrentAndClear) and shows the page again. The number added.
    int MergePageStrokes(int page, const std::vector<PaintStrokePtr>& incoming);
    void ClearBoard();

    // Page moves: false, and nothing changed, outside [0, page count).
    bool GoToPage(int page);
    bool SelectPage(int page);
    bool ShowWhiteBoardPage(int page);
    bool NextPage();
    bool PrevPage();

    // Shows the page image from disk when it is there and marked loaded, by
    // the road of a downloaded one (BackendServer::SigReqCoursewareImgRet);
    // otherwise asks the backend to fetch it. Always 0.
    int ShowCourseImage(int page);

    void SetLastReceivedStroke(const PaintStroke& stroke);
    PaintStrokePtr GetLastReceivedStroke() const { return last_received_stroke_; }

private:
    bool IsPage(int page) const;
    // Saves the shown page's own strokes and makes page current.
    void LeaveCurrentPageFor(int page);
    void ShowFromDisk(const CoursewareImage& image, const QString& path) const;
    void Fetch(const CoursewareImage& image) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t page_count_ = 0;
    int32_t current_page_ = 0;
    std::string id_;
    QString name_;
    std::vector<CoursewareImage> images_;
    std::map<int, bool> loaded_;
    std::vector<std::vector<PaintStrokePtr>> page_strokes_;
    PaintStrokePtr last_received_stroke_;
    // The board is owned by the classroom window and may go first.
    QPointer<PaintArea> paint_area_;
};

}  // namespace velqo
