// The presenter's whiteboard and courseware operations: what the window
// asks when the user acts on the board, and what the peers' board messages
// do here.
#include "libbedrock/blocking_connect.h"
#include "libuiparts/message_functions.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/protocol/classroom_model.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/lesson/classroom_widget.h"
#include "mirolan/classroom/protocol/courseware_data_manager.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/session/user_manager.h"

#include <QPointer>

#include <algorithm>

#include <glog/logging.h>

namespace velqo {

namespace {

// The white board is held in coursewares_ as an entry like a courseware, under this reserved id,
// and its tabs are that entry's pages. Code here that must treat the two differently compares an
// entry's id with this one.
const std::string kWhiteBoard = CoursewaresManager::kWhiteBoardId;

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Pages fetched past the one a peer shows.
constexpr int kPeerPreloadPages = 15;

}  // namespace

// Meant to run once per presenter: Qt makes a second connection for a repeated connect, and the
// handlers would then run twice for one signal. Replies from the backend and messages parsed from
// peers both end in slots of this class.
void ClassroomPresenter::ConnectBoardSignals()
{
    BackendServer* backend = BackendServer::GetInstance();
    connect(backend, &BackendServer::SigReqCoursewareImgListRet, this,
            &ClassroomPresenter::OnCourseImageListCallBack);
    connect(backend, &BackendServer::SigReqCoursewareImgRet, this, &ClassroomPresenter::OnShowCourseImage);
    // A blocking queued connection makes the emitting thread wait until the slot has returned, so
    // OnCoursewareInfoHttpResponse should stay short and must not wait for that thread in turn.
    ConnectBlockingQueued(backend, &BackendServer::SigReqCoursewareInfoRet, this,
                          &ClassroomPresenter::OnCoursewareInfoHttpResponse);
    // The presenter connects two of its own signals to itself. With Qt's default connection type,
    // an emit from the presenter's own thread runs the slot at once, while one from another thread
    // is queued, so the view is touched in the presenter's thread either way.
    connect(this, &ClassroomPresenter::SigAddCoursewareItem, this,
            &ClassroomPresenter::OnInitAddCoursewareItem);
    connect(this, &ClassroomPresenter::SigPreLoadPerchImage, this, &ClassroomPresenter::OnPreLoadPerchImage);

    connect(parser_.get(), &PraseMsgManager::SigOtherDraw, this, &ClassroomPresenter::OnOtherDrawBoard);
    connect(parser_.get(), &PraseMsgManager::SigClearAllDraw, this, &ClassroomPresenter::OnClearScreen);
    connect(parser_.get(), &PraseMsgManager::SigShowLoading, this, &ClassroomPresenter::OnShowLoadingPic);
    connect(parser_.get(), &PraseMsgManager::SigDrawAuth, this, &ClassroomPresenter::OnAuthorizeBoardMsg);
    connect(parser_.get(), &PraseMsgManager::SigWhiteBoardShown, this,
            &ClassroomPresenter::OnWhiteBoardShown);
    connect(parser_.get(), &PraseMsgManager::SigPreLoadCoursewareImage, this,
            &ClassroomPresenter::OnPreLoadCourseImage);
    connect(parser_.get(), &PraseMsgManager::SigBoardLimiteMessageTip, this,
            &ClassroomPresenter::OnBoardLimiteMessageTip);
    connect(parser_.get(), &PraseMsgManager::SigRemoveCourseware, this,
            &ClassroomPresenter::OnRemoveCourseware);
    connect(parser_.get(), &PraseMsgManager::SigRemoveWhiteboard, this,
            &ClassroomPresenter::OnRemoveWhiteBoard);
    connect(parser_.get(), &PraseMsgManager::SigWheelEvent, this, &ClassroomPresenter::OnSlotSetWheelPos);
    connect(parser_.get(), &PraseMsgManager::SigDrawHeightRange, this,
            &ClassroomPresenter::OnDrawHeightRange);
}

void ClassroomPresenter::ShowLoading(bool show)
{
    if (!loading_)
        return;
    if (show) {
        loading_->SetShowTime(30);
        loading_->show();
    } else {
        loading_->hide();
    }
}

void ClassroomPresenter::OnShowLoadingPic(bool show)
{
    ShowLoading(show);
}

void ClassroomPresenter::ShowLoadingPic(bool show)
{
    ShowLoading(show);
}

// After this, arriving page images update neither thumbnails nor the board, and OnShowCourseImage
// no longer hides the loading picture that ShowPage and ChangePage put up.
void ClassroomPresenter::DisconnectCourseImageReply()
{
    disconnect(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgRet, this,
               &ClassroomPresenter::OnShowCourseImage);
}

// Copies the drawing size from the widget to the model. It is called after steps that can change
// that size, such as opening the white board or showing a page image; without a paint area the
// model keeps its last size.
void ClassroomPresenter::RefreshModelBoardSize()
{
    if (PaintArea* board = view_->GetPaintArea())
        model_->SetBoardSize(board->GetDrawWidth(), board->GetDrawHeight());
}

void ClassroomPresenter::FitBoardToCurrent()
{
    if (CoursewareDataManager* current = coursewares_->GetCurrent())
        parser_->FitBoardSize(current->GetWidth(), current->GetHeight());
}

// Stores what is on the board before something else takes its place. The thumbnail comes first,
// because SaveCurrentAndClear then takes the strokes away. White board pages have no courseware
// thumbnail, so for them just the strokes are saved. With no current entry the id stays empty and
// the thumbnail step is skipped.
void ClassroomPresenter::SaveBoardThumbnail()
{
    CoursewareDataManager* current = coursewares_->GetCurrent();
    const std::string id = current ? current->GetId() : std::string();
    if (!id.empty() && id != kWhiteBoard)
        view_->UpdatePageThumbnail(Text(id), current->GetCurrentPage());
    coursewares_->SaveCurrentAndClear();
}

// Puts a white board page up here and for the peers. The old board is saved before the size is
// reset and the new page opened, and the peers are told last, so the state sent describes the new
// page.
void ClassroomPresenter::OpenWhiteBoard(int page)
{
    if (coursewares_->GetCoursewareCount() > 0)
        SaveBoardThumbnail();
    view_->ResetBoardSize();
    coursewares_->Open(kWhiteBoard, page);
    RefreshModelBoardSize();
    notifier_->SendClear();
    notifier_->SendBoardState();
    // OnShowCourseImage compares an arriving address with this one to decide whether the picture
    // is already on the board. Left set, a return to the same courseware page would be taken as
    // already shown and its background would not be put back.
    coursewares_->SetShownImageUrl(QString());
    // No page image is requested for a white board, so no reply would come to hide a loading
    // picture left from an earlier page turn.
    ShowLoading(false);
}

void ClassroomPresenter::AnnounceBoard()
{
    // A blank board is no news: one that came back empty (its member left
    // and entered again) would wipe the boards of those who stayed. Nor is
    // one they are still handing over: its first pieces are theirs.
    if (!coursewares_->HoldsDrawing() || model_->IsAwaitingBoard())
        return;
    notifier_->SendClear();
    notifier_->SendBoardState();
}

// Sends the whole lesson board to whoever needs it, in three steps: the stored pages that are not
// on show, then the state of the shown board, then the drawing permission. When nothing is drawn
// or open, the board state alone goes out.
void ClassroomPresenter::HandOverBoard()
{
    CoursewareDataManager* current = coursewares_->GetCurrent();
    if (!current || !coursewares_->HoldsDrawing()) {
        notifier_->SendBoardState();
        return;
    }
    // Strokes drawn since the page was opened may still be in the paint area alone. Storing them
    // in the entry first lets the sends below, which work from the entries, include them.
    current->SaveStrokes(current->GetCurrentPage(), false);
    const std::string shown = current->GetId();
    const int shown_page = current->GetCurrentPage();
    // Everything else first: the receiver ends on the page shown here.
    for (const std::string& id : coursewares_->GetOpenIds()) {
        const CoursewareDataManager* entry = coursewares_->Find(id);
        if (!entry)
            continue;
        const bool white_board = id == kWhiteBoard;
        // A courseware is announced before its pages, so the strokes that follow have a courseware
        // to belong to. The white board needs no such announcement.
        if (!white_board)
            notifier_->SendBoardPage(id);
        for (int page = 0; page < entry->GetPageCount(); ++page) {
            // The page on show is left out because the board state sent at the end carries it.
            // With page 2 of a courseware shown and strokes on pages 0, 2 and 5, the loop sends 0
            // and 5.
            if (id == shown && page == shown_page)
                continue;
            // A courseware page without strokes is skipped, but an open white board tab is sent
            // even when blank, since the tab itself is part of what the receiver must have.
            if (entry->HasPageStrokes(page) || (white_board && coursewares_->IsWhiteBoardOpen(page)))
                notifier_->SendPageDrawDataOf(id, page);
        }
    }
    notifier_->SendBoardState();
    // Permission is passed on by roles other than the student, and just when it is granted;
    // nothing is sent for a permission that is off.
    if (model_->GetRole() != kRoleStudent && model_->IsDrawAuthorized())
        notifier_->SendDrawAuth(true);
}

// Sends strokes again that failed to go, provided they still exist. A stroke that was erased or
// cleared in the meantime is no longer among those held, so it is dropped and does not reappear on
// the peers' boards.
void ClassroomPresenter::ResendFailedStrokes()
{
    for (const SendLedger::Stroke& failed : notifier_->TakeFailedStrokes()) {
        CoursewareDataManager* entry = coursewares_->Find(failed.course_id.toStdString());
        if (!entry)
            continue;  // its courseware was closed
        std::vector<PaintStrokePtr> held = entry->GetPageStrokes(failed.page);
        PaintArea* board = view_->GetPaintArea();
        // The page on show may have strokes that are still in the paint area and not yet stored in
        // its entry. Without adding them, a failed stroke just drawn would look erased and would
        // be lost.
        if (board && entry == coursewares_->GetCurrent() && failed.page == entry->GetCurrentPage()) {
            const std::vector<PaintStrokePtr> drawn = board->GetSelfDraws();
            held.insert(held.end(), drawn.begin(), drawn.end());
        }
        // The comparison is by shared pointer, so it finds the very stroke that failed and not
        // another one with the same shape.
        if (std::find(held.begin(), held.end(), failed.stroke) != held.end())
            notifier_->SendStrokeOf(failed.stroke, failed.course_id, failed.page);
    }
}

// Decides what a returning member gets from this side. The speaker hands over the board; so does a
// side that holds a drawing when there is no speaker or the speaker is the one returning. With own
// id 7, speaker 7 leads to a hand-over, while speaker 9 and returning member 4 lead just to the
// failed strokes and texts being sent again.
void ClassroomPresenter::WelcomeBack(uint member)
{
    const uint speaker = model_->GetSpeakerUid();
    // Speaker id 0 means nobody is speaking, so it must not match an own id that happens to be 0.
    const bool speaking = speaker != 0 && speaker == OwnUid();
    if (speaking && model_->IsAwaitingBoard() && coursewares_->HoldsDrawing()) {
        // Entered again and speaking at once, this side is being handed the
        // board by those who stayed: handing its first coursewares back
        // would count as its own change and close the rest as they arrive.
        // They hold the board already.
        ResendFailedTexts(false);
        return;
    }
    // With no speaker present, or with the speaker being the one who was away, those who stayed
    // are the ones who can still hold the lesson's board.
    const bool holds_lesson_board = speaker == 0 || speaker == member;
    if (speaking || (holds_lesson_board && coursewares_->HoldsDrawing())) {
        // The pages handed over hold the strokes that failed to go.
        notifier_->TakeFailedStrokes();
        HandOverBoard();
        ResendFailedTexts(true);
        return;
    }
    ResendFailedStrokes();
    ResendFailedTexts(false);
}

// Takes the failed texts from the ledger and sends them again. After a hand-over, messages whose
// content the board already carried are left out, as they would apply the same change twice; the
// rest go in both cases.
void ClassroomPresenter::ResendFailedTexts(bool board_handed_over)
{
    for (const SendLedger::Text& failed : notifier_->TakeFailedTexts())
        if (!board_handed_over || !NotifyMsgManager::CarriedByTheBoard(failed.code))
            notifier_->SendAgain(failed);
}

// The window gets a tab when OpenWhiteBoardTab reports success, which keeps the window's tabs in
// step with those held in coursewares_.
void ClassroomPresenter::OnWhiteBoardShown(int page)
{
    if (coursewares_->OpenWhiteBoardTab(page))
        view_->ShowWhiteBoardTab(page);
}

// Closes one white board tab and chooses what is shown next: the selected courseware when no tab
// is left and it is still open, otherwise whatever entry is current after the closing.
void ClassroomPresenter::SwitchWhiteBoard(int page)
{
    // Stored before the closing, because CloseWhiteBoard can change which page is current and the
    // strokes in the paint area would then be saved under the wrong one.
    if (CoursewareDataManager* current = coursewares_->GetCurrent())
        current->SaveStrokes(current->GetCurrentPage(), false);
    coursewares_->CloseWhiteBoard(kWhiteBoard, page);
    coursewares_->SetShownImageUrl(QString());

    const std::string selected = coursewares_->GetSelectedCoursewareId();
    if (coursewares_->GetOpenWhiteBoardCount() == 0 && coursewares_->Contains(selected)) {
        coursewares_->SetCurrentById(selected);
        coursewares_->Open(selected, coursewares_->GetCurrentPageOf(selected));
        view_->SetDrawEnable(true);
        // Peers are told here because the shown board has changed from a white board to a
        // courseware. The other branch just draws the stored strokes again on this side.
        notifier_->SendBoardState();
    } else if (CoursewareDataManager* current = coursewares_->GetCurrent()) {
        current->ShowPageStrokes(current->GetCurrentPage());
    }
}

// Takes no page: it opens whichever one coursewares_ reports as the current white board page at
// this moment. The size is reset before opening and copied to the model afterwards, so the state
// sent to the peers follows both.
void ClassroomPresenter::AddWhiteBoard()
{
    view_->ResetBoardSize();
    coursewares_->SetCurrentById(kWhiteBoard);
    coursewares_->Open(kWhiteBoard, coursewares_->GetWhiteBoardCurrentPage());
    RefreshModelBoardSize();
    notifier_->SendClear();
    notifier_->SendBoardState();
}

// Opens a courseware picked by the user. Its pages come either from the list UserManager already
// holds or from a backend request; in both cases AddCourseware must have run before the board is
// fitted and its state sent, because both work on the current entry.
void ClassroomPresenter::OpenCourseware(QString id)
{
    const std::string uuid = id.toStdString();
    if (coursewares_->GetOpenCount() >= coursewares_->GetMaxWhiteBoardCount()) {
        view_->OnCreateBoardLimite();
        return;
    }
    if (coursewares_->Contains(uuid)) {
        transientInformation(view_.get(), QStringLiteral("该课件已经打开"), QString(), 2);
        return;
    }
    if (coursewares_->GetOpenCount() > 0)
        coursewares_->SaveCurrentAndClear();
    // Kept so that the selection can be put back if the backend has no pages for the new
    // courseware. SwitchWhiteBoard returns to the selected courseware, and must not be pointed at
    // one that was not opened.
    const std::string selected_before = coursewares_->GetSelectedCoursewareId();
    coursewares_->SetSelectedCoursewareId(uuid);
    notifier_->SendClear();
    notifier_->SendBoardPage(uuid);

    Courseware courseware;
    UserManager::GetInstance()->GetCourseware(uuid, courseware);
    // With the page list at hand there is no need to ask the backend, and no wait in which the
    // lesson could end.
    if (!courseware.coursewareImages.empty()) {
        ShowLoading(true);
        AddCourseware(courseware);
        FitBoardToCurrent();
        notifier_->SendBoardState();
        PreLoadFirstImages(courseware);
        return;
    }
    // The answer reaches OnCourseImageListCallBack before this returns, so
    // the board state below already holds the courseware. The wait runs a
    // local loop, in which the lesson may end.
    const QPointer<ClassroomPresenter> self(this);
    BackendServer::GetInstance()->ReqCoursewareImgList(uuid, false);
    // If the presenter was destroyed or the lesson ended during the wait, no member may be touched
    // after this point, hence the immediate return.
    if (!StillInLesson(self))
        return;
    if (!coursewares_->Contains(uuid)) {
        // Nothing to show: the board that was shown comes back, for the
        // others too through the board state below, and the user is told.
        LOG(WARNING) << "courseware " << uuid << " has no page images; not opened";
        coursewares_->SetSelectedCoursewareId(selected_before);
        if (CoursewareDataManager* current = coursewares_->GetCurrent())
            current->ShowPageStrokes(current->GetCurrentPage());
        transientInformation(view_.get(), QStringLiteral("该课件没有可显示的页面，未能打开"), QString(), 3);
    }
    FitBoardToCurrent();
    notifier_->SendBoardState();
}

// Adds an entry and then an item in the window. AddCourseware in coursewares_ may refuse, so
// success is checked by looking the id up again rather than assumed.
void ClassroomPresenter::AddCourseware(const Courseware& courseware)
{
    // Asked for again (a board state names the courseware open already):
    // its pages and its section stay as they are.
    if (coursewares_->Contains(courseware.coursewareUuid))
        return;
    CoursewareDataManager entry;
    entry.SetImageList(courseware.coursewareImages);
    entry.SetName(Text(courseware.coursewareName));
    if (coursewares_->GetOpenCount() > 0) {
        if (CoursewareDataManager* current = coursewares_->GetCurrent())
            current->SelectPage(current->GetCurrentPage());
    }
    // The strokes of the board being left must not remain over the first page of the new
    // courseware.
    if (PaintArea* board = view_->GetPaintArea())
        board->ClearAllDraw();
    coursewares_->AddCourseware(courseware.coursewareUuid, entry);
    // Refused at the limit: the window gets no item for it.
    if (!coursewares_->Contains(courseware.coursewareUuid))
        return;
    // The item is added without a name for now. The answer arrives in
    // OnCoursewareInfoHttpResponse, which fills the name in both the entry and the window.
    if (courseware.coursewareName.empty())
        BackendServer::GetInstance()->ReqCoursewareInfo(courseware.coursewareUuid, true);
    emit SigAddCoursewareItem(Text(courseware.coursewareUuid), Text(courseware.coursewareName));
}

void ClassroomPresenter::OnInitAddCoursewareItem(QString id, QString name)
{
    if (CoursewareDataManager* current = coursewares_->GetCurrent())
        view_->SetPageCount(current->GetPageCount());
    view_->AddCoursewareItem(id, name);
}

void ClassroomPresenter::OnCoursewareInfoHttpResponse(CoursewareInfoResponse reply)
{
    if (reply.hasError)
        return;
    // The courseware may have been closed while the request was under way; the late answer is then
    // dropped.
    CoursewareDataManager* entry = coursewares_->Find(reply.data.coursewareUuid);
    if (!entry)
        return;
    entry->SetName(Text(reply.data.coursewareName));
    view_->SetCoursewareName(Text(reply.data.coursewareUuid), entry->GetName());
}

// Receives the page list asked for by OpenCourseware. An error or an empty list leaves
// coursewares_ untouched, and that is how OpenCourseware notices, through Contains, that nothing
// was opened.
void ClassroomPresenter::OnCourseImageListCallBack(CoursewareImgListResponse list)
{
    if (list.hasError || list.data.empty())
        return;
    // The reply has no id of its own; it is read from the first page, which exists because an
    // empty list has returned above.
    const std::string uuid = list.data.front().coursewareUuid;
    coursewares_->SetSelectedCoursewareId(uuid);
    Courseware courseware;
    UserManager::GetInstance()->GetCourseware(uuid, courseware);
    DLOG(INFO) << "course_info.imageList_.size() start" << courseware.coursewareImages.size();
    // A list already held by UserManager is preferred. If it has none, the pages of this reply are
    // used and the id is set by hand, since the lookup may have left it empty.
    if (courseware.coursewareImages.empty()) {
        courseware.coursewareImages = list.data;
        courseware.coursewareUuid = uuid;
        const QPointer<ClassroomPresenter> self(this);
        showQuestion(nullptr, QStringLiteral("course_info.imageList_.size()为空"), QString(), QString(),
                     model_->GetRole());
        // The question can run a local event loop in which the lesson may end, so the presenter is
        // checked again before its members are used.
        if (!StillInLesson(self))
            return;
    }
    ShowLoading(true);
    AddCourseware(courseware);
    const int count = static_cast<int>(courseware.coursewareImages.size());
    // The first batch stops at the end of the courseware: with 5 pages and a batch of 10, pages 0
    // to 4 are requested.
    PreLoadCourseImage(uuid, 0, std::min(count, preload_page_count_));
    DLOG(INFO) << "course_info.imageList_.size() end" << count;
    DLOG(INFO) << "CoursewareImgListResponse size" << list.data.size();
}

void ClassroomPresenter::PreLoadFirstImages(const Courseware& courseware)
{
    const int count = static_cast<int>(courseware.coursewareImages.size());
    PreLoadCourseImage(courseware.coursewareUuid, 0, std::min(count, preload_page_count_));
}

// Requests the images of pages start up to but not including end, after putting placeholders in
// the window. Callers may pass a range that runs past the last page; it is cut to the pages that
// exist.
void ClassroomPresenter::PreLoadCourseImage(const std::string& id, int start, int end)
{
    Courseware courseware;
    UserManager::GetInstance()->GetCourseware(id, courseware);
    DLOG(INFO) << "PreLoadCourseImage course_info.imageList_.size() end" << courseware.coursewareImages.size()
               << id;
    // A courseware that UserManager has no pages for can still be open here with a list taken from
    // a backend reply, so the entry in coursewares_ is the second source.
    if (courseware.coursewareImages.empty()) {
        coursewares_->GetPageImages(id, courseware);
        courseware.coursewareUuid = id;
        DLOG(INFO) << "GetImageList.imageList_.size()" << courseware.coursewareImages.size();
    }
    start = std::max(start, 0);
    // With 12 pages, a request for 10 to 25 becomes 10 to 12 and fetches pages 10 and 11. One
    // starting at 12 is empty and ends at the check below, without placeholders or a request.
    end = std::min(end, static_cast<int>(courseware.coursewareImages.size()));
    DLOG(INFO) << "start,end" << start << ":" << end;
    if (start >= end)
        return;
    // Placeholders go in before the request, so that an image arriving quickly finds an item for
    // its page.
    emit SigPreLoadPerchImage(id, start, end);
    BackendServer::GetInstance()->ReqCoursewareImages(courseware, start, end);
}

// Fills the thumbnail list up to end with the default picture.
void ClassroomPresenter::OnPreLoadPerchImage(std::string courseware_id, int start, int end)
{
    const QString placeholder = view_->GetSkinsDirPath() + "/classroom_v2/default.png";
    if (start == 0)
        view_->AddCourseImage(courseware_id, 0, placeholder);
    // Starts from the number of items present, not from start, so no gap is left and existing
    // thumbnails are kept. With 5 items and end 8, pages 5, 6 and 7 are added. The lower bound of
    // 0 covers a negative count.
    for (int page = std::max(view_->GetCourseImageCount(courseware_id), 0); page < end; ++page)
        view_->AddCourseImage(courseware_id, page, placeholder);
}

void ClassroomPresenter::OnPreLoadCourseImage(QString courseware_id, int page, int)
{
    const std::string id = courseware_id.toStdString();
    // The page comes from a peer: nothing outside the courseware's pages to
    // fetch, and nothing to count past them.
    Courseware courseware;
    UserManager::GetInstance()->GetCourseware(id, courseware);
    // The two sources can differ, for instance when the courseware is not open here yet, so the
    // larger count sets the limit.
    const int count =
        std::max(coursewares_->GetPageCount(id), static_cast<int>(courseware.coursewareImages.size()));
    if (page < 0 || page >= count)
        return;
    // Opening a courseware already requested its first batch. With a batch of 10, page 8 needs
    // nothing because its next page, 9, was in it; page 9 passes this check and fetching starts at
    // page 10.
    if (page + 2 <= preload_page_count_)
        return;
    PreLoadCourseImage(id, page + 1, page + kPeerPreloadPages);
}

// Extends the thumbnails by one batch when the window has fewer than the courseware has pages.
// With 20 of 50 shown and a batch of 10, pages 20 to 29 are requested.
void ClassroomPresenter::SwitchCourseware(QString id)
{
    const std::string uuid = id.toStdString();
    const int shown = std::max(view_->GetCourseImageCount(uuid), 0);
    if (shown < coursewares_->GetPageCount(uuid))
        PreLoadCourseImage(uuid, shown, shown + preload_page_count_);
}

// Reads the page from the file name: a name of "12.png" gives 12. An empty address gives -1, but a
// name that is not a number gives 0, because toInt returns 0 on failure. This is why
// OnShowCourseImage tries FindPageOfImage first.
int ClassroomPresenter::GetPageIndexFromPath(const QString& url)
{
    if (url.isEmpty())
        return -1;
    const QString name = url.mid(url.lastIndexOf('/') + 1);
    return name.left(name.indexOf('.')).toInt();
}

bool ClassroomPresenter::IsCourseImageCached(const std::string& courseware_id, int page)
{
    // Page images are stored under the courseware folder by their names,
    // not by the folders of their addresses.
    Courseware courseware;
    if (!UserManager::GetInstance()->GetCourseware(courseware_id, courseware) || page < 0 ||
        static_cast<size_t>(page) >= courseware.coursewareImages.size())
        return false;
    const CoursewareImage& image = courseware.coursewareImages[static_cast<size_t>(page)];
    return !CoursewaresManager::GetCachedImagePath(courseware_id, image.imageName).isEmpty();
}

// Splitting a full address at the slashes gives the scheme, an empty part and the host as parts 0
// to 2, so part 5 is the third segment of the path. Shorter addresses have no such part and give
// an empty id.
QString ClassroomPresenter::GetCoursewareIdByUrl(const QString& url)
{
    if (url.isEmpty())
        return QString();
    const QStringList parts = url.split(QLatin1Char('/'));
    if (parts.size() < 6)
        return QString();
    return CoursewaresManager::GetInstance()->FindCoursewareByUrlSegment(parts[5]);
}

// Finds the page by exact address and returns its index, or -1 if the courseware is not open or
// the address is not in its list. If two pages share an address, the first is returned.
int ClassroomPresenter::FindPageOfImage(const std::string& id, const QString& url) const
{
    const CoursewareDataManager* entry = coursewares_->Find(id);
    if (!entry || url.isEmpty())
        return -1;
    const std::string wanted = url.toStdString();
    const auto& images = entry->GetImages();
    const auto found = std::find_if(images.begin(), images.end(), [&wanted](const CoursewareImage& image) {
        return image.imageUrl == wanted;
    });
    return found == images.end() ? -1 : static_cast<int>(found - images.begin());
}

// Handles one arrived page image in two stages. First its thumbnail is set, whether or not the
// page is on show. Then, if it is the image the current page waits for, the board gets the picture
// and the stored strokes. Images fetched ahead end after the first stage.
void ClassroomPresenter::OnShowCourseImage(CoursewareImgResponse response)
{
    if (response.hasError) {
        ShowLoading(false);
        return;
    }
    DLOG(INFO) << "OnShowCourseImage call back";
    const QString url = Text(response.data.coursewareUrl);
    const std::string uuid = response.data.courseware_id;
    if (uuid.empty())
        return;
    // The page's place in the courseware; the file name only when the
    // address is not one of its pages.
    int page = FindPageOfImage(uuid, url);
    if (page < 0)
        page = GetPageIndexFromPath(url);
    const QString path = Text(response.data.coursewarePath);
    CoursewareDataManager* entry = coursewares_->Find(uuid);
    const bool is_page = entry && page >= 0 && page < entry->GetPageCount();
    CoursewareDataManager* current = coursewares_->GetCurrent();
    // The loaded mark lets the thumbnail be set once per page; later replies for the same page
    // skip this, and the mark is set further down, after this check has read it.
    if (is_page && !coursewares_->IsPageLoaded(uuid, page)) {
        view_->SetCourseImage(Text(uuid), page, path);
        if (current == entry && page == current->GetCurrentPage()) {
            view_->SetPage(current->GetPageCount(), page + 1);
            view_->SelectCoursewarePage(Text(uuid), page);
        }
    }
    DLOG(INFO) << "OnShowCourseImage path" << path.toStdString();
    if (is_page)
        coursewares_->SetPageLoaded(uuid, page, true);

    // The user may have turned the page or left the courseware since the request, and an image
    // that is no longer wanted must not replace the current board.
    if (!current || !current->IsCurrentImageUrl(url))
        return;
    ShowLoading(false);
    // The page bar and the thumbnails show the page on the board, whoever
    // turned to it (its thumbnail may have arrived while another showed).
    view_->SetPage(current->GetPageCount(), current->GetCurrentPage() + 1);
    view_->SelectCoursewarePage(Text(uuid), current->GetCurrentPage());
    // The picture is already on the board, so it is not loaded again; just the stored strokes of
    // the page are shown.
    if (url == coursewares_->GetShownImageUrl()) {
        current->ShowPageStrokes(current->GetCurrentPage());
        if (page == 0)
            view_->SetCourseImage(Text(uuid), 0, path);
        return;
    }
    if (PaintArea* board = view_->GetPaintArea())
        board->ClearAllDraw();
    // The background goes in before the strokes, which belong on top of it. The address is
    // recorded afterwards, and the size is copied to the model last because a new picture can
    // change it.
    view_->ShowCourseImage(path);
    current->ShowPageStrokes(current->GetCurrentPage());
    coursewares_->SetShownImageUrl(url);
    RefreshModelBoardSize();
}

void ClassroomPresenter::SelectCourseware(QString id)
{
    // Just the speaker's choice changes the lesson's board; for others the selection in the window
    // has no effect here.
    if (OwnUid() != model_->GetSpeakerUid())
        return;
    // The section of a courseware that came with a board handed over was
    // chosen by nobody.
    const CoursewareDataManager* current = coursewares_->GetCurrent();
    if (model_->IsAwaitingBoard() && current && current->GetId() == id.toStdString())
        return;
    const std::string uuid = id.toStdString();
    notifier_->SendBoardPage(uuid);
    SwitchToCourseware(uuid);
    coursewares_->SetSelectedCoursewareId(uuid);
}

// Moves the board to another open courseware at the page it was last on. An unknown id stops after
// the old board has been saved and cleared, before anything is sent.
void ClassroomPresenter::SwitchToCourseware(const std::string& id)
{
    coursewares_->SaveCurrentAndClear();
    // Must be read before SetCurrentById, after which the answer would be about the courseware
    // being entered, not the board being left.
    const bool from_white_board = coursewares_->IsWhiteBoardCurrent();
    if (!coursewares_->SetCurrentById(id))
        return;
    CoursewareDataManager* current = coursewares_->GetCurrent();
    FitBoardToCurrent();
    // Coming from a white board, peers get a clear and the full board state; between coursewares
    // the strokes of the page are enough, since SelectCourseware has already announced the
    // courseware.
    if (from_white_board) {
        notifier_->SendClear();
        notifier_->SendBoardState();
    } else {
        notifier_->SendPageDrawData(current->GetCurrentPage());
    }
    current->GoToPage(current->GetCurrentPage());
    view_->SetPage(current->GetPageCount(), current->GetCurrentPage() + 1);
}

// Turns to a page of a courseware that may not be the current one. The loading picture stays until
// OnShowCourseImage receives the page's image, so the early return has to hide it itself.
void ClassroomPresenter::ChangePage(std::string id, int page)
{
    ShowLoading(true);
    SaveBoardThumbnail();
    const bool from_white_board = coursewares_->IsWhiteBoardCurrent();
    if (!coursewares_->SetCurrentById(id)) {
        ShowLoading(false);
        return;
    }
    CoursewareDataManager* current = coursewares_->GetCurrent();
    current->GoToPage(page);
    if (from_white_board) {
        notifier_->SendClear();
        FitBoardToCurrent();
        notifier_->SendBoardState();
    } else {
        notifier_->SendPageDrawData(page);
    }
    // Pages are counted from 0 here and from 1 in the page bar, so index 4 is shown as 5.
    view_->SetPage(current->GetPageCount(), page + 1);
}

// Turns to a page of the current entry, sends its strokes to the peers and keeps the thumbnails
// ahead of the user. If the page cannot be entered, nothing is sent and the loading picture is
// taken down.
void ClassroomPresenter::ShowPage(int page)
{
    ShowLoading(true);
    SaveBoardThumbnail();
    CoursewareDataManager* current = coursewares_->GetCurrent();
    if (!current || !current->GoToPage(page)) {
        ShowLoading(false);
        return;
    }
    notifier_->SendPageDrawData(page);
    const std::string id = current->GetId();
    // Read before PreLoadCourseImage, whose placeholders raise the count; read later, the jump
    // check below would miss the pages that were skipped.
    const int shown = std::max(view_->GetCourseImageCount(id), 0);
    // Fetches when the page after this one has no item yet. With 10 items, page 8 needs nothing,
    // while page 9 requests a batch from page 10 on.
    if (shown < page + 2)
        PreLoadCourseImage(id, page + 1, preload_page_count_ + page + 1);
    // True when the user jumped beyond the thumbnails, that is, page is greater than shown. With
    // 10 items and a jump to page 14, pages 10 to 13 are filled from the cache; page 14 gets its
    // own image through OnShowCourseImage.
    if (page - shown + 1 > 1)
        ShowCachedCourseImages(id, shown, page);
}

// Sets thumbnails for pages from up to but not including to, using files already on disk. Pages
// without a cached file keep their placeholder.
void ClassroomPresenter::ShowCachedCourseImages(const std::string& id, int from, int to)
{
    const CoursewareDataManager* entry = coursewares_->Find(id);
    if (!entry)
        return;
    const auto& images = entry->GetImages();
    to = std::min(to, static_cast<int>(images.size()));
    for (int page = std::max(from, 0); page < to; ++page) {
        const QString path =
            CoursewaresManager::GetCachedImagePath(id, images[static_cast<size_t>(page)].imageName);
        if (!path.isEmpty())
            view_->SetCourseImage(Text(id), page, path);
    }
}

// Removes the stored strokes of the current page and tells the peers. The paint area is not
// touched here, unlike in OnClearScreen, which handles the same action coming from a peer.
void ClassroomPresenter::SendClearScreen()
{
    if (CoursewareDataManager* current = coursewares_->GetCurrent())
        current->ClearCurrentPageStrokes();
    notifier_->SendClear();
}

void ClassroomPresenter::OnClearScreen()
{
    // The stored strokes go as well as the drawn ones; otherwise the next ShowPageStrokes for this
    // page would bring them back.
    if (CoursewareDataManager* current = coursewares_->GetCurrent())
        current->ClearCurrentPageStrokes();
    if (PaintArea* board = view_->GetPaintArea())
        board->ClearAllDraw();
}

void ClassroomPresenter::SendDrawItem(std::shared_ptr<PaintStroke> stroke)
{
    if (stroke)
        notifier_->SendStroke(stroke);
}

// The signal carries no stroke: the parser has put it in the current entry already, and the newest
// one is picked up from there.
void ClassroomPresenter::OnOtherDrawBoard()
{
    CoursewareDataManager* current = coursewares_->GetCurrent();
    PaintArea* board = view_->GetPaintArea();
    if (!current || !board)
        return;
    const PaintStrokePtr stroke = current->GetLastReceivedStroke();
    if (!stroke)
        return;
    // Qt does not support exceptions leaving a slot, so one stroke that cannot be drawn is logged
    // and skipped instead of ending the program.
    try {
        board->AddOtherDraw(stroke);
        board->OtherDrawBoard();
    } catch (const std::exception& error) {
        LOG(WARNING) << "received stroke not drawn: " << error.what();
    }
}

void ClassroomPresenter::SendDrawAuth(bool allow)
{
    // The model keeps the permission so that HandOverBoard can pass it on to a member who comes
    // back later.
    model_->SetDrawAuthorized(allow);
    notifier_->SendDrawAuth(allow);
}

void ClassroomPresenter::OnAuthorizeBoardMsg(bool) {}

void ClassroomPresenter::RemoveCourseware(std::string id)
{
    coursewares_->RemoveCourseware(id);
}

void ClassroomPresenter::OnRemoveCourseware(QString courseware_id)
{
    view_->RemoveCourseware(courseware_id);
    coursewares_->RemoveCourseware(courseware_id.toStdString());
    coursewares_->SetCurrent(nullptr);
}

void ClassroomPresenter::OnRemoveWhiteBoard(int page)
{
    // The page comes from a peer's message, so it is checked against the tabs that can exist
    // before the window is asked to remove one.
    if (page < 0 || page >= coursewares_->GetMaxWhiteBoardCount())
        return;
    view_->RemoveWhiteBoard(page);
}

void ClassroomPresenter::OnBoardLimiteMessageTip()
{
    view_->OnCreateBoardLimite();
}

void ClassroomPresenter::SendWheelPos(int pos, int max)
{
    notifier_->SendWheelPos(pos, max);
}

void ClassroomPresenter::OnSlotSetWheelPos(float percent)
{
    if (PaintArea* board = view_->GetPaintArea())
        board->SetScrollPercent(percent);
}

// Scrolls the board so that a peer's stroke, spanning min to max in height, comes into view. It
// moves just when the stroke is not fully inside the band now shown.
void ClassroomPresenter::OnDrawHeightRange(int min, int max)
{
    PaintArea* board = view_->GetPaintArea();
    if (!board || !board->HasVerticalScroll())
        return;
    const CoursewareDataManager* white_board = coursewares_->Find(kWhiteBoard);
    const int visible = white_board ? white_board->GetHeight() : 0;
    const int span = board->GetDrawHeight() - visible;
    // Nothing to scroll when the board is no taller than the band shown.
    if (span <= 0)
        return;
    // The scroll position is a fraction of span. With a board height of 2000, a band of 500 and a
    // position of 0.5, span is 1500 and the band covers 750 to 1250.
    const int top = static_cast<int>(board->GetScrollPercent() * static_cast<float>(span));
    // The new position puts the stroke's lower edge at the bottom of the band. In the case above,
    // a stroke from 1200 to 1400 gives (1400 - 500) / 1500 = 0.6, so the band becomes 900 to 1400.
    if (max > top + visible || max < top || min < top)
        board->SetScrollPercent((static_cast<float>(max) - static_cast<float>(visible)) /
                                static_cast<float>(span));
}

}  // namespace velqo
