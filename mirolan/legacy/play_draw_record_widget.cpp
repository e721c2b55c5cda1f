/*
 * Replays stored board messages on two stacked 800 by 600 boards. The constructor opens the store,
 * connects the window's own drawing signals to slots that work on current_board_, creates the
 * timer and starts playing. Each tick takes the rows of one timestamp, passes them to
 * ParseChannelMessage and moves the cursor on, until it is past the last stored timestamp. The pen
 * state in context_ belongs to the window and is handed to the current board when boards are
 * switched.
 */
#include "mirolan/legacy/play_draw_record_widget.h"

#include "libbedrock/directory_manager.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/constants/message_codes.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velqo {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTickMs = 1000;

}  // namespace

PlayDrawRecordWidget::PlayDrawRecordWidget(QWidget* parent, const QString& board_file)
    : QDialog(parent), board_file_(board_file.isEmpty() ? DefaultBoardFile() : board_file)
{
    BuildWindow();
    store_open_ = store_.Connect(board_file_.toStdString());
    if (store_open_)
        store_.CreateTable();
    connect(this, &PlayDrawRecordWidget::sigReDrawBoard, this, &PlayDrawRecordWidget::ReDrawBoard);
    connect(this, &PlayDrawRecordWidget::sigOtherDrawBoard, this, &PlayDrawRecordWidget::OnOtherDrawBoard);
    connect(this, &PlayDrawRecordWidget::sigSwitchBoard, this, &PlayDrawRecordWidget::OnBoradSwitchInit);
    connect(this, &PlayDrawRecordWidget::sigClearAllDraw, this, &PlayDrawRecordWidget::OnClearAllDraw);
    connect(this, &PlayDrawRecordWidget::sigClearOtherDraw, this, &PlayDrawRecordWidget::OnClearOtherDraw);
    // Created even when the store did not open, as IsPlaying, TickInterval and the destructor use
    // it without a check.
    timer_ = std::make_unique<QTimer>();
    StartPlay();
}

PlayDrawRecordWidget::~PlayDrawRecordWidget()
{
    timer_->stop();
    store_.DisConnect();
}

QString PlayDrawRecordWidget::DefaultBoardFile()
{
    DirectoryManagerImpl folders;
    return folders.GetRecordDirPath() + QStringLiteral("/board_message.data");
}

void PlayDrawRecordWidget::BuildWindow()
{
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    boards_[0] = MakeBoard("board0");
    boards_[1] = MakeBoard("board1");
    // Inserting gives the boards, made without a parent, to the stack, which deletes them along
    // with the window.
    stack_->insertWidget(0, boards_[0]);
    stack_->insertWidget(1, boards_[1]);
    current_board_ = boards_[0];
}

PaintArea* PlayDrawRecordWidget::MakeBoard(const std::string& id)
{
    auto* board = new PaintArea();
    board->setFixedSize(kWidth, kHeight);
    board->SetBoardSize(kWidth, kHeight);
    board->SetBoardId(id);
    return board;
}

PaintArea* PlayDrawRecordWidget::Board(int index) const
{
    return index == 0 || index == 1 ? boards_[index] : nullptr;
}

void PlayDrawRecordWidget::StartPlay()
{
    current_board_->ClearAllDraw();
    BoardMessage first;
    BoardMessage last;
    // An empty (or unreadable) store has no times to play from: the window
    // is finished from the start.
    if (!store_open_ || !store_.First(first) || !store_.Last(last))
        return;
    start_ = cursor_ = first.timestamp;
    end_ = last.timestamp;
    timer_->setInterval(kTickMs);
    // A unique connection keeps a repeated StartPlay from running each tick twice.
    connect(timer_.get(), &QTimer::timeout, this, &PlayDrawRecordWidget::OnTimerTask, Qt::UniqueConnection);
    timer_->start();
}

bool PlayDrawRecordWidget::IsPlaying() const
{
    return timer_->isActive();
}

int PlayDrawRecordWidget::TickInterval() const
{
    return timer_->interval();
}

void PlayDrawRecordWidget::OnTimerTask()
{
    if (!timer_->isActive())
        return;
    // The last timestamp is still played: with rows from 100 to 102, three ticks play 100, 101 and
    // 102, and the fourth finds 103 and stops the timer.
    if (cursor_ > end_) {
        timer_->stop();
        return;
    }
    // Emptied first, so that no row of the previous tick can be played again.
    rows_.clear();
    store_.Lookup(cursor_, cursor_, rows_);
    last_tick_rows_ = rows_.size();
    for (const BoardMessage& row : rows_) {
        // The stored length never reaches beyond the stored text.
        const size_t length = std::min(static_cast<size_t>(std::max(row.data_size, 0)), row.data.size());
        // A data_size of -1 gives a length of 0, and one of 10 over 4 stored bytes gives 4.
        ParseChannelMessage(row.data.data(), length);
    }
    // One step per tick even when no row matched, so gaps in the recording take their time on
    // screen.
    ++cursor_;
}

void PlayDrawRecordWidget::ReDrawBoard()
{
    current_board_->RenderDrawBoard();
}

void PlayDrawRecordWidget::OnOtherDrawBoard()
{
    current_board_->OtherDrawBoard();
}

void PlayDrawRecordWidget::OnClearAllDraw()
{
    current_board_->ClearAllDraw();
}

void PlayDrawRecordWidget::OnClearOtherDraw()
{
    current_board_->ClearOtherDraw();
}

void PlayDrawRecordWidget::OnEarseDraw()
{
    // Kept in context_ as well as set on the board, so that the mode carries over at the next
    // OnBoradSwitchInit.
    context_.draw_mode = CODE_ERASER;
    current_board_->ChangeDrawMode(CODE_ERASER);
}

void PlayDrawRecordWidget::OnBoradSwitchInit(QString id)
{
    const int index = id.mid(5, 1).toInt();
    if (id == QLatin1String("board0")) {
        current_board_ = boards_[0];
        boards_[0]->setVisible(true);
        boards_[1]->setVisible(false);
    } else if (id == QLatin1String("whiteboard")) {
        current_board_ = boards_[1];
        boards_[1]->setVisible(true);
        boards_[0]->setVisible(false);
    }
    current_board_->SetPaintContext(context_);
    stack_->setCurrentIndex(index);
}

QSize PlayDrawRecordWidget::ShownBoardSize()
{
    return QSize(current_board_->GetDrawWidth(), current_board_->GetDrawHeight());
}

void PlayDrawRecordWidget::AddOtherDraw(std::shared_ptr<PaintStroke> stroke)
{
    current_board_->AddOtherDraw(std::move(stroke));
}

void PlayDrawRecordWidget::ShowPage(int page)
{
    current_board_->RenderDrawBoard();
    RequestPageImage(page);
}

void PlayDrawRecordWidget::RequestPageImage(int page)
{
    // Pages count from 0, so with three images 0 to 2 are requested and 3 does nothing.
    if (page_images_.empty() || page < 0 || static_cast<size_t>(page) >= page_images_.size())
        return;
    const CoursewareImage& image = page_images_[static_cast<size_t>(page)];
    BackendServer::GetInstance()->ReqCoursewareImg(image.imageUrl, image.coursewareUuid, image.imageMd5,
                                                   image.imageName, true);
}

void PlayDrawRecordWidget::SetCoursewareListRequest(std::function<void(const std::string&)> request)
{
    list_request_ = std::move(request);
}

bool PlayDrawRecordWidget::RequestCoursewareImgList(const std::string& coursewareId)
{
    // Covers the case that the request destroys this window while it runs: the guard then turns
    // null and the result is false, after which the caller must not touch the window.
    const QPointer<PlayDrawRecordWidget> self(this);
    if (list_request_)
        list_request_(coursewareId);
    else
        BackendServer::GetInstance()->ReqCoursewareImgList(coursewareId, false);
    return !self.isNull();
}

}  // namespace velqo
