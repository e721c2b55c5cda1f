/*
 * Registers the lesson's board entries by id and limits how many tabs are open. Each courseware is
 * an entry of its own, while the whiteboards share one entry under kWhiteBoardId with a page per
 * tab; open_count_ counts both kinds against max_boards_. current_ points into entries_, so code
 * that removes entries has to drop it. Open saves and clears the entry being left before it shows
 * another, whereas SetCurrentById and SetCurrent just move the pointer. The state carries over
 * from lesson to lesson until Reset.
 */
#include "mirolan/classroom/protocol/coursewares_manager.h"

#include "libbedrock/directory_manager.h"
#include "mirolan/backend/courseware_folder.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace velqo {

const char* const CoursewaresManager::kWhiteBoardId = "whiteboard";

CoursewaresManager::CoursewaresManager() = default;

CoursewaresManager::~CoursewaresManager() = default;

CoursewaresManager* CoursewaresManager::GetInstance()
{
    // Kept until the process ends: the registry outlives every lesson.
    static CoursewaresManager* instance = new CoursewaresManager();
    return instance;
}

void CoursewaresManager::Reset()
{
    // Dropped first, as it points into entries_. The board and max_boards_ survive a reset.
    current_ = nullptr;
    shown_image_url_.clear();
    entries_.clear();
    white_board_images_.clear();
    open_count_ = 0;
    white_boards_unprepared_ = true;
    open_white_boards_.clear();
}

// Entries are given the board when they are added; setting another one later does not pass it on
// to them.
void CoursewaresManager::SetPaintArea(PaintArea* area)
{
    if (area != nullptr)
        paint_area_ = area;
}

void CoursewaresManager::SetMaxBoards(int max_boards)
{
    max_boards_ = max_boards;
}

int CoursewaresManager::GetCoursewareCount() const
{
    return static_cast<int>(entries_.size()) - 1;
}

// Like GetCoursewareCount, this takes the whiteboard entry as present: 3 entries are 2
// coursewares, so 5 open tabs make 5 - 3 + 1 = 3 whiteboards.
int CoursewaresManager::GetOpenWhiteBoardCount() const
{
    return open_count_ - static_cast<int>(entries_.size()) + 1;
}

// At the limit, or with an id already held, nothing happens and current_ stays. The entry is a
// copy that shares its strokes with the argument.
void CoursewaresManager::AddCourseware(const std::string& id, const CoursewareDataManager& courseware)
{
    if (open_count_ >= max_boards_ || Contains(id))
        return;
    CoursewareDataManager& entry = entries_[id];
    entry = courseware;
    entry.SetPaintArea(paint_area_);
    SetCurrentById(id);
    ++open_count_;
}

void CoursewaresManager::AddWhiteBoard(const CoursewareImage& blank, const std::string& id, int index)
{
    if (open_count_ >= max_boards_ || index >= max_boards_ || index < 0)
        return;
    ++open_count_;
    open_white_boards_.insert(index);
    if (white_boards_unprepared_)
        PrepareWhiteBoards(blank);
    CoursewareDataManager* entry = Find(id);
    if (entry == nullptr)
        return;
    entry->SetPaintArea(paint_area_);
    SetCurrentById(id);
    Open(id, index);
}

// Each round adds one blank and rebuilds the entry, so with 4 boards it ends with 4 pages, none
// with strokes. The entry is filed under blank.coursewareUuid, which must be the id AddWhiteBoard
// was given for its Find to succeed.
void CoursewaresManager::PrepareWhiteBoards(const CoursewareImage& blank)
{
    for (int board = 0; board < max_boards_; ++board) {
        white_board_images_.push_back(blank);
        CoursewareDataManager pages;
        pages.SetImageList(white_board_images_);
        // Assigned in place: a pointer to the entry stays valid.
        entries_[blank.coursewareUuid] = pages;
    }
    white_boards_unprepared_ = false;
}

void CoursewaresManager::Open(const std::string& id, int page)
{
    CoursewareDataManager* entry = Find(id);
    if (entry == nullptr)
        return;
    // The page move below saves the board as well, into the new entry. Clearing it here keeps the
    // old entry's drawing out, since an unforced save of an empty board changes nothing. Within
    // the same entry that later save is the one needed.
    if (current_ != nullptr && current_ != entry) {
        current_->SaveStrokes(current_->GetCurrentPage(), false);
        current_->ClearBoard();
    }
    current_ = entry;
    if (id == kWhiteBoardId)
        entry->ShowWhiteBoardPage(page);
    else
        entry->GoToPage(page);
}

bool CoursewaresManager::SetCurrentById(const std::string& id)
{
    CoursewareDataManager* entry = Find(id);
    if (entry == nullptr)
        return false;
    current_ = entry;
    // Keeps the entry's own id equal to its key: IsWhiteBoardCurrent and the local image paths go
    // by it.
    current_->SetId(id);
    return true;
}

void CoursewaresManager::SetCurrent(CoursewareDataManager* entry)
{
    current_ = entry;
}

bool CoursewaresManager::IsWhiteBoardCurrent() const
{
    return current_ != nullptr && current_->GetId() == kWhiteBoardId;
}

bool CoursewaresManager::Contains(const std::string& id) const
{
    return entries_.count(id) != 0;
}

CoursewareDataManager* CoursewaresManager::Find(const std::string& id)
{
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

const CoursewareDataManager* CoursewaresManager::FindConst(const std::string& id) const
{
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

void CoursewaresManager::AddPageStroke(const std::string& id, int page, PaintStrokePtr stroke)
{
    if (CoursewareDataManager* entry = Find(id))
        entry->AddPageStroke(page, std::move(stroke));
}

void CoursewaresManager::RemoveCourseware(const std::string& id)
{
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return;
    // The entry's memory goes with it: the board must not point there.
    if (current_ == &found->second)
        current_ = nullptr;
    entries_.erase(found);
    shown_image_url_.clear();
    --open_count_;
}

void CoursewaresManager::CloseWhiteBoard(const std::string& id, int index)
{
    // A tab number from outside the tabs (a peer's) closes nothing.
    if (index < 0 || index >= max_boards_)
        return;
    // Just the strokes go: the page stays in the entry, so the same tab number can be opened
    // again, blank.
    if (CoursewareDataManager* entry = Find(id))
        entry->ClearPageStrokes(index);
    if (open_count_ > 0)
        --open_count_;
    open_white_boards_.erase(index);
}

bool CoursewaresManager::IsWhiteBoardOpen(int index) const
{
    return open_white_boards_.count(index) != 0;
}

// Marks and counts the tab without showing it, and does not count an open one twice. Until the
// whiteboards are prepared there are no pages and the answer is false.
bool CoursewaresManager::OpenWhiteBoardTab(int index)
{
    if (IsWhiteBoardOpen(index))
        return true;
    const CoursewareDataManager* pages = FindConst(kWhiteBoardId);
    if (!pages || index < 0 || index >= pages->GetPageCount() || open_count_ >= max_boards_)
        return false;
    ++open_count_;
    open_white_boards_.insert(index);
    return true;
}

// Scales by width alone, so the shape is kept but the height may still exceed the whiteboard's.
// With a whiteboard 800 wide, 1600 x 1200 gets factor 0.5 and becomes 800 x 600, while 600 x 900
// stays as it is. With no whiteboard entry the size comes back unchanged.
QSize CoursewaresManager::FitWithinWhiteBoard(int width, int height) const
{
    const CoursewareDataManager* white_board = FindConst(kWhiteBoardId);
    const int limit = white_board ? white_board->GetWidth() : 0;
    if (limit <= 0 || width < limit)
        return QSize(width, height);
    const float factor = static_cast<float>(limit) / static_cast<float>(width);
    return QSize(static_cast<int>(static_cast<float>(width) * factor),
                 static_cast<int>(static_cast<float>(height) * factor));
}

std::vector<std::string> CoursewaresManager::GetOpenIds() const
{
    std::vector<std::string> ids;
    for (const auto& entry : entries_)
        ids.push_back(entry.first);
    return ids;
}

// An unknown id gives -1, because 0 is a real page number.
int CoursewaresManager::GetCurrentPageOf(const std::string& id) const
{
    const CoursewareDataManager* entry = FindConst(id);
    return entry == nullptr ? -1 : entry->GetCurrentPage();
}

int CoursewaresManager::GetPageCount(const std::string& id) const
{
    const CoursewareDataManager* entry = FindConst(id);
    return entry == nullptr ? -1 : entry->GetPageCount();
}

int CoursewaresManager::GetWhiteBoardCurrentPage() const
{
    return GetCurrentPageOf(kWhiteBoardId);
}

// An id not in the registry counts as loaded, matching an entry whose register is still empty.
bool CoursewaresManager::IsPageLoaded(const std::string& id, int page) const
{
    const CoursewareDataManager* entry = FindConst(id);
    return entry == nullptr || entry->IsPageLoaded(page);
}

void CoursewaresManager::SetPageLoaded(const std::string& id, int page, bool loaded)
{
    if (CoursewareDataManager* entry = Find(id))
        entry->SetPageLoaded(page, loaded);
}

// The save has to come before the clear. Calling this twice loses nothing, as the second save
// finds an empty board and leaves the stored strokes alone.
void CoursewaresManager::SaveCurrentAndClear()
{
    if (current_ != nullptr)
        current_->SaveStrokes(current_->GetCurrentPage(), false);
    if (!paint_area_.isNull())
        paint_area_->ClearAllDraw();
}

// A courseware counts by itself, with or without strokes. The live board is asked separately from
// the stored pages because strokes drawn on it reach the store at the next save.
bool CoursewaresManager::HoldsDrawing() const
{
    if (GetCoursewareCount() > 0)
        return true;
    if (!paint_area_.isNull() && paint_area_->HasDraws())
        return true;
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) {
        const CoursewareDataManager& pages = entry.second;
        for (int page = 0; page < pages.GetPageCount(); ++page)
            if (pages.HasPageStrokes(page))
                return true;
        return false;
    });
}

void CoursewaresManager::GetPageImages(const std::string& id, Courseware& out) const
{
    if (const CoursewareDataManager* entry = FindConst(id))
        out.coursewareImages = entry->GetImages();
}

QString CoursewaresManager::FindCoursewareByUrlSegment(const QString& segment) const
{
    for (const auto& [id, entry] : entries_) {
        if (id == kWhiteBoardId)
            continue;
        const QStringList parts = entry.GetCurrentImageUrl().split('/');
        // Split on '/', a full address starts with the scheme, an empty part and the host, so
        // index 5 is the third path segment: with a/b/c after the host it is c. The image compared
        // is that of the entry's current page.
        if (parts.size() > 5 && parts[5] == segment)
            return QString::fromStdString(id);
    }
    return QString();
}

QString CoursewaresManager::GetLocalImagePath(const std::string& coursewareId, const std::string& imageName)
{
    // Both names come from the server and become parts of a local path.
    if (!IsSafePathPart(coursewareId) || !IsSafePathPart(imageName))
        return QString();
    static DirectoryManagerImpl* directories = new DirectoryManagerImpl();
    const QString folder = QStringLiteral("%1/%2").arg(directories->GetCoursewareDirPath(),
                                                       QString::fromStdString(coursewareId));
    // The file need not exist; GetCachedImagePath adds that test.
    return QFileInfo(folder + "/" + QString::fromStdString(imageName)).absoluteFilePath();
}

QString CoursewaresManager::GetCachedImagePath(const std::string& coursewareId, const std::string& imageName)
{
    const QString path = GetLocalImagePath(coursewareId, imageName);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

}  // namespace velqo
