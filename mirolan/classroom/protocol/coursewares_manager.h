// What is open on the classroom board: the coursewares, each one entry
// keyed by its uuid, and the whiteboards, which are the pages of the one
// "whiteboard" entry. It enforces the limit of open boards (whiteboards
// and coursewares together), knows the entry on the board, the courseware
// chosen last and the page image shown, and names the local file of every
// page image. Process-wide; the presenter resets it when a lesson starts.
#pragma once

#include "libbedrock/api/courseware_records.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velqo {

class CoursewaresManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxBoards = 3;
    static const char* const kWhiteBoardId;  // "whiteboard"

    CoursewaresManager();
    ~CoursewaresManager() override;

    static CoursewaresManager* GetInstance();

    // Empties the registry; the board, the selected courseware and the
    // limit stay.
    void Reset();
    void SetPaintArea(PaintArea* area);
    void SetMaxBoards(int max_boards);
    int GetMaxWhiteBoardCount() const { return max_boards_; }

    int GetOpenCount() const { return open_count_; }
    int GetCoursewareCount() const;
    int GetOpenWhiteBoardCount() const;

    // Refused silently when the limit is reached or the id is open already.
    void AddCourseware(const std::string& id, const CoursewareDataManager& courseware);
    // Opens whiteboard tab index (page index of entry id); the first call
    // makes the pages from blank.
    void AddWhiteBoard(const CoursewareImage& blank, const std::string& id, int index);
    // Puts page of the open entry id on the board, keeping the strokes of
    // the page it replaces.
    void Open(const std::string& id, int page);
    bool SetCurrentById(const std::string& id);
    void SetCurrent(CoursewareDataManager* entry);
    CoursewareDataManager* GetCurrent() const { return current_; }
    bool IsWhiteBoardCurrent() const;
    bool Contains(const std::string& id) const;
    CoursewareDataManager* Find(const std::string& id);

    void AddPageStroke(const std::string& id, int page, PaintStrokePtr stroke);
    // Removing the entry on the board leaves no entry current.
    void RemoveCourseware(const std::string& id);
    void CloseWhiteBoard(const std::string& id, int index);
    // Whether whiteboard tab index was opened here (by AddWhiteBoard or
    // OpenWhiteBoardTab) and not closed since.
    bool IsWhiteBoardOpen(int index) const;
    const std::set<int>& GetOpenWhiteBoards() const { return open_white_boards_; }
    // Counts tab index of the prepared whiteboards as open, as a member
    // shows it; false when it cannot be (no such page, the limit reached).
    bool OpenWhiteBoardTab(int index);
    // The board a page of width x height is shown on: as it is when it is
    // narrower than the whiteboard, else scaled down to the whiteboard's
    // width.
    QSize FitWithinWhiteBoard(int width, int height) const;
    // The ids of the open entries, "whiteboard" among them, in id order.
    std::vector<std::string> GetOpenIds() const;

    // -1 when the id is not open.
    int GetCurrentPageOf(const std::string& id) const;
    int GetPageCount(const std::string& id) const;
    int GetWhiteBoardCurrentPage() const;
    // True for an id that is not open.
    bool IsPageLoaded(const std::string& id, int page) const;
    void SetPageLoaded(const std::string& id, int page, bool loaded);
    void SaveCurrentAndClear();
    // Whether anything is on the boards: a courseware open, or a stroke on
    // the board or kept with a page.
    bool HoldsDrawing() const;
    void GetPageImages(const std::string& id, Courseware& out) const;
    // The courseware whose current page address has segment as its sixth
    // "/"-separated part; empty when none.
    QString FindCoursewareByUrlSegment(const QString& segment) const;

    void SetSelectedCoursewareId(const std::string& id) { selected_courseware_id_ = id; }
    std::string GetSelectedCoursewareId() const { return selected_courseware_id_; }
    void SetShownImageUrl(const QString& url) { shown_image_url_ = url; }
    QString GetShownImageUrl() const { return shown_image_url_; }

    // "<courseware folder>/<coursewareId>/<imageName>", absolute; empty when
    // either name is not one safe path part (both come from the server).
    static QString GetLocalImagePath(const std::string& coursewareId, const std::string& imageName);
    // The same path when a file lies there; empty otherwise.
    static QString GetCachedImagePath(const std::string& coursewareId, const std::string& imageName);

private:
    void PrepareWhiteBoards(const CoursewareImage& blank);
    const CoursewareDataManager* FindConst(const std::string& id) const;

    QPointer<PaintArea> paint_area_;
    std::string selected_courseware_id_;
    QString shown_image_url_;
    CoursewareDataManager* current_ = nullptr;
    std::map<std::string, CoursewareDataManager> entries_;
    std::vector<CoursewareImage> white_board_images_;
    int max_boards_ = kDefaultMaxBoards;
    int open_count_ = 0;
    bool white_boards_unprepared_ = true;
    std::set<int> open_white_boards_;
};

}  // namespace velqo
