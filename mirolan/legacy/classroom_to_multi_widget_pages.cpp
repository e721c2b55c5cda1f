// The multi-member window's courseware pages: the courseware chosen, its
// page list and page pictures from the backend, the page buttons and the
// page picker, and the own strokes kept per page.
//
// The pictures come from the facade, whose answers reach every receiver of
// the process: an answer counts only for the picture this window asked for
// the page it shows, and a page list only for the courseware it shows.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libuiparts/account_combo_box.h"
#include "libuiparts/account_item.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/courseware_folder.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/session/user_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <glog/logging.h>

#include <algorithm>

namespace velqo {

namespace {

// The sender's board over this one; a sender without a size counts as one
// of this board's size.
float Scale(int own, int sender)
{
    return sender > 0 ? static_cast<float>(own) / static_cast<float>(sender) : 1.0f;
}

}  // namespace

void ClassroomToMultiWidget::BuildPages()
{
    auto* row = new QHBoxLayout(toggle_slot_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto arrow = [&](const QString& stem) {
        auto* button = new QPushButton(toggle_slot_);
        button->setFixedSize(10, 17);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QSS_PUSHBUTTON_3STATE.arg(Skin(stem + QStringLiteral("1.png")),
                                                        Skin(stem + QStringLiteral("2.png")),
                                                        Skin(stem + QStringLiteral("3.png"))));
        button->setEnabled(false);
        return button;
    };
    page_up_ = arrow(QStringLiteral("/default/ClassRoom/LeftPage"));
    page_down_ = arrow(QStringLiteral("/default/ClassRoom/RightPage"));
    page_picker_ = new AccountComboBox(toggle_slot_);
    QPixmap picture(Skin(QStringLiteral("/default/ClassRoom/pageimage.png")));
    for (int number = 0; number < kPickerRows; ++number) {
        auto* item = new AccountItem(picture);
        item->setTitleText(QStringLiteral("第 %1 页").arg(number));
        item->setDescriptionText(QStringLiteral("我是PPT描述,我的字体比较小"));
        page_picker_->AddAccountItem(item);
    }
    page_picker_->setEnabled(false);
    row->addWidget(page_up_);
    row->addWidget(page_picker_);
    row->addWidget(page_down_);

    connect(page_up_, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnBtnPageUp);
    connect(page_down_, &QPushButton::clicked, this, &ClassroomToMultiWidget::OnBtnPageDown);
    connect(page_picker_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ClassroomToMultiWidget::OnPageNumChange);
    connect(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgListRet, this,
            &ClassroomToMultiWidget::OnCourseImageList);
    connect(BackendServer::GetInstance(), &BackendServer::SigReqCoursewareImgRet, this,
            &ClassroomToMultiWidget::OnCourseImagePath);

    course_picker_.reset(ToolBarWidget::MakeCoursewareList(nullptr));
    if (!course_picker_)
        return;
    course_picker_->hide();
    if (course_picker_->metaObject()->indexOfSignal("sigCourseId(QString)") < 0)
        LOG(WARNING) << "course picker without sigCourseId(QString): a choice cannot reach the pages";
    else
        connect(course_picker_.get(), SIGNAL(sigCourseId(QString)), this, SLOT(OnCourseId(QString)));
}

bool ClassroomToMultiWidget::HasPage(int page) const
{
    return page >= 0 && static_cast<size_t>(page) < page_images_.size();
}

std::vector<PaintStrokePtr> ClassroomToMultiWidget::StoredPageStrokes(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= page_strokes_.size())
        return {};
    return page_strokes_[static_cast<size_t>(page)];
}

void ClassroomToMultiWidget::OnCourseId(QString id)
{
    const std::string chosen = id.toStdString();
    // The id names the folder its pictures go to.
    if (!chosen.empty() && !IsSafePathPart(chosen)) {
        LOG(WARNING) << "courseware " << chosen << " refused: it cannot name a folder";
        return;
    }
    current_courseware_id_ = chosen;
    ClearPages();
    if (!chosen.empty() && course_picker_)
        course_picker_->close();
    courseware_ = Courseware();
    UserManager::GetInstance()->GetCourseware(chosen, courseware_);
    // A new courseware opens at its first page.
    current_page_ = 0;
    requested_page_url_.clear();
    page_image_loaded_ = false;
    if (chosen.empty()) {
        page_images_.clear();
        SetPageControls();
        return;
    }
    // The other members open it too.
    SendOpenDoc(chosen);
    UserManager::GetInstance()->DownloadCoursewareImagesAsync(chosen);
    if (courseware_.coursewareImages.empty()) {
        BackendServer::GetInstance()->ReqCoursewareImgList(chosen, false);
        return;
    }
    page_images_ = courseware_.coursewareImages;
    ShowPage(0);
}

void ClassroomToMultiWidget::OnCourseImageList(CoursewareImgListResponse list)
{
    if (!list.data.empty() && list.data.front().coursewareUuid != current_courseware_id_) {
        LOG(INFO) << "page list of courseware " << list.data.front().coursewareUuid
                  << " is not this window's";
        return;
    }
    Courseware courseware;
    UserManager::GetInstance()->GetCourseware(current_courseware_id_, courseware);
    // Strokes kept for another courseware's pages are not this one's.
    if (courseware.coursewareUuid != courseware_.coursewareUuid)
        page_strokes_.clear();
    courseware_ = courseware;
    page_images_ = courseware_.coursewareImages;
    requested_page_url_.clear();
    current_page_ = 0;
    SetPageControls();
    if (remote_open_) {
        // The picture's answer rescales to the sender's board while the
        // open is still the remote one; it is waited for in a local loop,
        // in which the window may go.
        const QPointer<ClassroomToMultiWidget> self(this);
        ShowPage(pending_page_);
        if (self)
            remote_open_ = false;
    } else {
        shown_board_->ClearAllDraw();
        // A list without pages shows nothing.
        if (PageCount() > 0)
            ShowPage(0);
    }
}

void ClassroomToMultiWidget::ShowPage(int index)
{
    if (!HasPage(index)) {
        LOG(WARNING) << "page " << index << " refused: courseware " << current_courseware_id_ << " has "
                     << page_images_.size() << " pages";
        return;
    }
    current_page_ = index;
    SetPageControls();
    page_image_loaded_ = false;
    // A copy: the lists may change while the picture is fetched.
    const CoursewareImage image = page_images_[static_cast<size_t>(index)];
    requested_page_url_ = image.imageUrl;
    // The facade keeps a page under its name and checks it by its digest.
    BackendServer::GetInstance()->ReqCoursewareImg(image.imageUrl, image.coursewareUuid, image.imageMd5,
                                                   image.imageName, false);
}

void ClassroomToMultiWidget::SetPageControls()
{
    page_up_->setEnabled(PageCount() > 0 && current_page_ > 0);
    page_down_->setEnabled(current_page_ < PageCount() - 1);
    page_picker_->setEnabled(PageCount() > 0);
    ShowPickerPage(current_page_);
}

void ClassroomToMultiWidget::ShowPickerPage(int page)
{
    if (page < 0 || page >= kPickerRows || page_picker_->currentIndex() == page)
        return;
    const QSignalBlocker quiet(page_picker_);
    page_picker_->setCurrentIndex(page);
}

void ClassroomToMultiWidget::OnCourseImagePath(CoursewareImgResponse reply)
{
    if (reply.data.coursewareUrl.empty() || reply.data.coursewareUrl != requested_page_url_)
        return;
    // The whiteboard shows no courseware.
    if (shown_board_ != board0_)
        return;
    if (reply.hasError) {
        LOG(WARNING) << "page " << current_page_ << " picture not fetched: " << reply.message;
    } else if (!board0_->LoadBoardImage(QString::fromStdString(reply.data.coursewarePath))) {
        LOG(WARNING) << "page " << current_page_ << " picture cannot be read: " << reply.data.coursewarePath;
    } else {
        // Later answers for this picture (the courseware's download) change nothing.
        requested_page_url_.clear();
    }
    page_image_loaded_ = true;
    if (remote_open_) {
        vertical_scale_ = Scale(board0_->GetDrawHeight(), sender_board_height_);
        horizontal_scale_ = Scale(board0_->GetDrawWidth(), sender_board_width_);
    }
    board0_->RenderDrawBoard();
}

void ClassroomToMultiWidget::OnBtnPageDown()
{
    if (!doc_open_ || !page_image_loaded_)
        return;
    if (!HasPage(current_page_ + 1)) {
        LOG(INFO) << "no page after " << current_page_;
        return;
    }
    TurnToPage(current_page_ + 1);
}

void ClassroomToMultiWidget::OnBtnPageUp()
{
    if (!doc_open_ || !page_image_loaded_)
        return;
    if (!HasPage(current_page_ - 1)) {
        LOG(INFO) << "no page before " << current_page_;
        return;
    }
    TurnToPage(current_page_ - 1);
}

void ClassroomToMultiWidget::OnPageNumChange(int index)
{
    if (!doc_open_ || index < 0 || index == current_page_)
        return;
    if (!HasPage(index)) {
        LOG(WARNING) << "page " << index << " refused: courseware " << current_courseware_id_ << " has "
                     << page_images_.size() << " pages";
        ShowPickerPage(current_page_);
        return;
    }
    TurnToPage(index);
}

void ClassroomToMultiWidget::TurnToPage(int page)
{
    SavePageStrokes(current_page_);
    RestorePageStrokes(page);
    const QPointer<ClassroomToMultiWidget> self(this);
    ShowPage(page);
    if (self)
        SendPageDrawData(current_page_, current_courseware_id_);
}

void ClassroomToMultiWidget::SavePageStrokes(int page)
{
    if (!HasPage(page))
        return;
    // Pages are the courseware board's, whichever board is shown.
    std::vector<PaintStrokePtr> own = board0_->GetSelfDraws();
    if (own.empty())
        return;
    if (page_strokes_.size() <= static_cast<size_t>(page))
        page_strokes_.resize(static_cast<size_t>(page) + 1);
    page_strokes_[static_cast<size_t>(page)] = std::move(own);
}

void ClassroomToMultiWidget::RestorePageStrokes(int page)
{
    // The strokes drawn over the page left are not the next page's.
    board0_->ClearAllDraw();
    for (const PaintStrokePtr& stroke : StoredPageStrokes(page))
        board0_->AddSelfDraw(stroke);
}

void ClassroomToMultiWidget::LeavePageForPeer()
{
    if (!HasPage(current_page_))
        return;
    SavePageStrokes(current_page_);
    board0_->ClearSelfDraw();
}

void ClassroomToMultiWidget::ShowOwnPageStrokes()
{
    const std::vector<PaintStrokePtr> own = StoredPageStrokes(current_page_);
    if (!HasPage(current_page_) || own.empty())
        return;
    // A page's picture is fetched inside a loop of its own, where another
    // page turn may already have put these strokes back.
    const std::vector<PaintStrokePtr> shown = board0_->GetSelfDraws();
    for (const PaintStrokePtr& stroke : own) {
        if (std::find(shown.begin(), shown.end(), stroke) == shown.end())
            board0_->AddSelfDraw(stroke);
    }
    board0_->RenderDrawBoard();
}

void ClassroomToMultiWidget::ClearPages()
{
    page_strokes_.clear();
    CloseTextBox();
    board0_->ClearAllDraw();
}

void ClassroomToMultiWidget::ForgetShownPageStrokes()
{
    if (shown_board_ == board0_ && static_cast<size_t>(current_page_) < page_strokes_.size() &&
        current_page_ >= 0)
        page_strokes_[static_cast<size_t>(current_page_)].clear();
}

}  // namespace velqo
