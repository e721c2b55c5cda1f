/*
 * Moves strokes between the live board and a store kept per page, and finds page images on disk or
 * through the backend. Before a page move SaveStrokes files what the board shows under the page
 * being left; ShowPageStrokes puts a stored page back. SetImageList comes first, as without pages
 * the moves fail. GoToPage asks for the image but does not itself clear the board or restore
 * strokes; ShowWhiteBoardPage does both, and SelectPage saves, clears and switches without showing
 * anything.
 */
#include "mirolan/classroom/protocol/courseware_data_manager.h"

#include "libbedrock/api/courseware_replies.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/wire/stroke_wire.h"

#include <QDebug>
#include <QFileInfo>

#include <map>
#include <utility>

#include <glog/logging.h>

namespace velqo {

void CoursewareDataManager::SetImageList(const std::vector<CoursewareImage>& images)
{
    if (images.empty())
        return;
    images_ = images;
    page_count_ = static_cast<int32_t>(images_.size());
    current_page_ = 0;
    width_ = static_cast<int32_t>(images_.front().width);
    height_ = static_cast<int32_t>(images_.front().height);
    id_ = images_.front().coursewareUuid;
    // A second list replaces the pages, so strokes and flags follow it.
    page_strokes_.assign(images_.size(), {});
    loaded_.clear();
    for (int page = 0; page < page_count_; ++page)
        loaded_[page] = false;
    qDebug() << "CoursewareDataManager image_list_.size,image_list.size" << images_.size() << ":"
             << images.size();
}

void CoursewareDataManager::SetPaintArea(PaintArea* area)
{
    if (area != nullptr)
        paint_area_ = area;
}

QString CoursewareDataManager::GetCurrentImageUrl() const
{
    if (!IsPage(current_page_) || static_cast<size_t>(current_page_) >= images_.size())
        return QString();
    return QString::fromStdString(images_[static_cast<size_t>(current_page_)].imageUrl);
}

// The page test keeps an empty url from matching when there is no current page, since
// GetCurrentImageUrl returns an empty string then.
bool CoursewareDataManager::IsCurrentImageUrl(const QString& url) const
{
    return IsPage(current_page_) && GetCurrentImageUrl() == url;
}

bool CoursewareDataManager::IsPageLoaded(int page) const
{
    if (loaded_.empty())
        return true;
    const auto found = loaded_.find(page);
    return found != loaded_.end() && found->second;
}

// Does nothing until SetImageList has filled the register: a first entry made here would turn
// IsPageLoaded's answer for the other pages from true to false.
void CoursewareDataManager::SetPageLoaded(int page, bool loaded)
{
    if (!loaded_.empty())
        loaded_[page] = loaded;
}

QString CoursewareDataManager::GetPageImagePath(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= images_.size())
        return QString();
    return CoursewaresManager::GetLocalImagePath(id_, images_[static_cast<size_t>(page)].imageName);
}

void CoursewareDataManager::AddPageStroke(int page, PaintStrokePtr stroke)
{
    if (page >= 0 && static_cast<size_t>(page) < page_strokes_.size() && stroke)
        page_strokes_[static_cast<size_t>(page)].push_back(std::move(stroke));
}

void CoursewareDataManager::SaveStrokes(int page, bool force)
{
    if (page < 0 || static_cast<size_t>(page) >= page_strokes_.size() || paint_area_.isNull())
        return;
    // Every member's strokes belong to the page, the received ones too: in
    // the order the board draws them.
    std::vector<PaintStrokePtr> drawn = paint_area_->GetSelfDraws();
    const std::vector<PaintStrokePtr> received = paint_area_->GetOtherDraws();
    drawn.insert(drawn.end(), received.begin(), received.end());
    // Replaces rather than appends: a shown page's stored strokes are on the board already, so 3
    // stored and 1 new give 4, not 7. Without force an empty board leaves the store alone, because
    // it may just have been cleared: a second save after CoursewaresManager::SaveCurrentAndClear
    // would otherwise wipe the page.
    if (!drawn.empty())
        page_strokes_[static_cast<size_t>(page)] = std::move(drawn);
    else if (force)
        page_strokes_[static_cast<size_t>(page)].clear();
}

std::vector<PaintStrokePtr> CoursewareDataManager::GetCurrentPageStrokes()
{
    SaveStrokes(current_page_, false);
    return GetPageStrokes(current_page_);
}

std::vector<PaintStrokePtr> CoursewareDataManager::GetPageStrokes(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= page_strokes_.size())
        return {};
    return page_strokes_[static_cast<size_t>(page)];
}

bool CoursewareDataManager::HasPageStrokes(int page) const
{
    return page >= 0 && static_cast<size_t>(page) < page_strokes_.size() &&
           !page_strokes_[static_cast<size_t>(page)].empty();
}

// A page without strokes leaves the board as it is, the previous drawing included, so
// ShowWhiteBoardPage clears it beforehand. The ClearAllDraw here keeps restored strokes from
// doubling those already drawn.
void CoursewareDataManager::ShowPageStrokes(int page)
{
    const std::vector<PaintStrokePtr> strokes = GetPageStrokes(page);
    if (strokes.empty() || paint_area_.isNull())
        return;
    paint_area_->ClearAllDraw();
    for (const PaintStrokePtr& stroke : strokes)
        paint_area_->AddSelfDraw(stroke);
    paint_area_->RenderDrawBoard();
}

// Empties the store alone: strokes still on the board return to it with the next SaveStrokes.
void CoursewareDataManager::ClearCurrentPageStrokes()
{
    if (current_page_ >= 0 && static_cast<size_t>(current_page_) < page_strokes_.size())
        page_strokes_[static_cast<size_t>(current_page_)].clear();
}

void CoursewareDataManager::ClearPageStrokes(int page)
{
    // Peers name pages of their own: one outside ours is ignored.
    if (!IsPage(current_page_) || !IsPage(page) || static_cast<size_t>(page) >= page_strokes_.size())
        return;
    // The shown page's strokes must leave the board too, or the next save would store them again.
    if (page == current_page_)
        ClearBoard();
    page_strokes_[static_cast<size_t>(page)].clear();
}

// Pairs strokes one to one: with one held and two equal copies incoming, the first copy matches
// and the second is added. Incoming strokes are compared with the held ones, not with each other.
int CoursewareDataManager::MergePageStrokes(int page, const std::vector<PaintStrokePtr>& incoming)
{
    // Peers name pages of their own: one outside ours is ignored.
    if (!IsPage(page) || static_cast<size_t>(page) >= page_strokes_.size())
        return 0;
    std::vector<PaintStrokePtr>& held = page_strokes_[static_cast<size_t>(page)];
    // The held strokes by the coarse cell of their first point: a copy that
    // travelled lies in the same cell or a neighbour.
    constexpr int kCell = 2 * kSameStrokeTolerance;
    // With a tolerance of t a cell is 2t wide, so coordinates up to t apart fall in the same or
    // the next cell: 2t - 1 lies in cell 0 and 2t in cell 1. A stroke without points counts as
    // starting at 0, 0.
    auto cell_of = [](const PaintStroke& stroke) {
        const QPoint first = stroke.points.empty() ? QPoint() : stroke.points.front();
        return std::make_pair(first.x() / kCell, first.y() / kCell);
    };
    std::multimap<std::pair<int, int>, size_t> cells;
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i])
            cells.emplace(cell_of(*held[i]), i);
    std::vector<bool> matched(held.size(), false);
    std::vector<PaintStrokePtr> added;
    for (const PaintStrokePtr& stroke : incoming) {
        if (!stroke)
            continue;
        const auto [x, y] = cell_of(*stroke);
        bool found = false;
        // Looks through the nine cells around the first point and stops at the first unpaired
        // match. IsSameStroke decides; the cells just spare a comparison with each held stroke.
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                const auto range = cells.equal_range({x + dx, y + dy});
                for (auto it = range.first; it != range.second && !found; ++it) {
                    if (!matched[it->second] && IsSameStroke(*held[it->second], *stroke)) {
                        matched[it->second] = true;
                        found = true;
                    }
                }
            }
        }
        if (!found)
            added.push_back(stroke);
    }
    // Appended after the loop, so the indexes in cells and matched keep fitting held.
    held.insert(held.end(), added.begin(), added.end());
    return static_cast<int>(added.size());
}

void CoursewareDataManager::ClearBoard()
{
    if (!paint_area_.isNull())
        paint_area_->ClearAllDraw();
}

bool CoursewareDataManager::GoToPage(int page)
{
    if (!IsPage(page))
        return false;
    LeaveCurrentPageFor(page);
    ShowCourseImage(page);
    return true;
}

bool CoursewareDataManager::SelectPage(int page)
{
    if (!IsPage(page))
        return false;
    SaveStrokes(current_page_, false);
    ClearBoard();
    current_page_ = page;
    return true;
}

bool CoursewareDataManager::ShowWhiteBoardPage(int page)
{
    if (!IsPage(page))
        return false;
    SaveStrokes(current_page_, false);
    // Needed because ShowPageStrokes does nothing for a page without strokes; the old drawing
    // would stay and be saved under the new page.
    ClearBoard();
    current_page_ = page;
    if (!paint_area_.isNull())
        paint_area_->SetBoardSize(width_, height_);
    ShowPageStrokes(page);
    return true;
}

bool CoursewareDataManager::NextPage()
{
    return GoToPage(current_page_ + 1);
}

bool CoursewareDataManager::PrevPage()
{
    return GoToPage(current_page_ - 1);
}

int CoursewareDataManager::ShowCourseImage(int page)
{
    if (!IsPage(page) || static_cast<size_t>(page) >= images_.size())
        return 0;
    const CoursewareImage& image = images_[static_cast<size_t>(page)];
    const QString path = CoursewaresManager::GetLocalImagePath(id_, image.imageName);
    LOG(INFO) << "CoursewareDataManager::ShowCourseImage(page) " << path.toStdString();
    // The flag alone is not enough, as the file may be gone, and path is empty when a name was
    // refused. Flags start false, so the first showing of a page fetches it unless SetPageLoaded
    // marked it before.
    if (IsPageLoaded(page) && !path.isEmpty() && QFileInfo(path).isFile()) {
        ShowFromDisk(image, path);
        return 0;
    }
    SetPageLoaded(page, false);
    Fetch(image);
    return 0;
}

// Builds a new stroke from the points, the text and the context; anything else a stroke carries
// keeps its default.
void CoursewareDataManager::SetLastReceivedStroke(const PaintStroke& stroke)
{
    auto copy = std::make_shared<PaintStroke>();
    copy->SetPoints(stroke.GetPoints());
    copy->SetText(stroke.GetText());
    copy->SetContext(stroke.context);
    last_received_stroke_ = std::move(copy);
}

bool CoursewareDataManager::IsPage(int page) const
{
    return page >= 0 && page < page_count_;
}

void CoursewareDataManager::LeaveCurrentPageFor(int page)
{
    // The save files the board under current_page_, so it has to come before the switch.
    SaveStrokes(current_page_, false);
    current_page_ = page;
}

void CoursewareDataManager::ShowFromDisk(const CoursewareImage& image, const QString& path) const
{
    CoursewareImgResponse reply;
    reply.data.coursewareUrl = image.imageUrl;
    reply.data.coursewarePath = path.toStdString();
    reply.data.courseware_id = id_;
    emit BackendServer::GetInstance()->SigReqCoursewareImgRet(reply);
}

void CoursewareDataManager::Fetch(const CoursewareImage& image) const
{
    BackendServer::GetInstance()->ReqCoursewareImg(image.imageUrl, id_, image.imageMd5, image.imageName,
                                                   true);
}

}  // namespace velqo
