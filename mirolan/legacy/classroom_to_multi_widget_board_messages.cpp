// The multi-member window's board messages: what it sends when the user
// draws and how it reads what the other members send. Every function here
// runs on the user-interface thread; the format itself is in
// multi_board_sender.cpp and multi_board_reader.cpp.
#include "mirolan/backend/backend_server.h"
#include "mirolan/legacy/classroom_to_multi_widget.h"
#include "mirolan/legacy/multi_board_reader.h"
#include "mirolan/legacy/multi_board_sender.h"

#include <QPointer>

#include <glog/logging.h>

#include <memory>

namespace velqo {

// What the senders read of the window and what the reader asks of it. The
// reader keeps its state in the window's members: they are handed to it
// before each message and taken back after.
class ClassroomToMultiWidget::BoardLink : public MultiBoardSource, public MultiBoardTarget {
public:
    explicit BoardLink(ClassroomToMultiWidget* window) : window_(window) {}

    MultiBoardSender sender{this};

    // The window may go while the reader waits for a page list or a page
    // (a blocking call's local loop): the link and its reader stay until
    // the read returns, and the reader's side does nothing for a window
    // that went.
    template <typename Read>
    void Reading(Read read)
    {
        const std::shared_ptr<BoardLink> keep = window_->board_link_;
        Push();
        read(reader_);
        if (window_)
            Pull();
    }

    // Senders' side.
    PaintArea* ShownBoard() override { return window_->shown_board_; }
    PaintContext DrawingContext() override { return window_->paint_context_; }
    QSize WhiteBoardSize() override { return QSize(window_->board_width_, window_->board_height_); }
    bool DocumentOpen() override { return window_->doc_open_; }
    int CurrentPage() override { return window_->current_page_; }
    std::string CurrentCoursewareId() override { return window_->current_courseware_id_; }
    std::vector<PaintStrokePtr> PageStrokes(int page) override
    {
        const auto& pages = window_->page_strokes_;
        if (page < 0 || static_cast<size_t>(page) >= pages.size())
            return {};
        return pages[static_cast<size_t>(page)];
    }
    void SendEnvelope(const MultiBoardMessage& message) override { window_->SendEnvelope(message); }

    // Reader's side: the board shown, and the window's signals, connected
    // to its slots.
    QSize ShownBoardSize() override
    {
        if (!window_)
            return QSize();
        return QSize(window_->shown_board_->GetDrawWidth(), window_->shown_board_->GetDrawHeight());
    }
    void AddOtherDraw(PaintStrokePtr stroke) override
    {
        if (window_)
            window_->shown_board_->AddOtherDraw(std::move(stroke));
    }
    void EmitOtherDrawBoard() override
    {
        if (window_)
            emit window_->sigOtherDrawBoard();
    }
    void EmitClearAllDraw() override
    {
        if (!window_)
            return;
        // A member's clear, not a page turn, clears the page shown for good.
        if (!turning_page_)
            window_->ForgetShownPageStrokes();
        emit window_->sigClearAllDraw();
    }
    void EmitReDrawBoard() override
    {
        if (window_)
            emit window_->sigReDrawBoard();
    }
    void EmitSwitchBoard(const QString& id) override
    {
        if (window_)
            emit window_->sigSwitchBoard(id);
    }
    // The window's pages read and write the state the reader holds while it
    // reads: it goes to the window before these and comes back after.
    void ShowPage(int page) override
    {
        if (!window_)
            return;
        Pull();
        window_->ShowPage(page);
        if (window_)
            Push();
    }
    bool RequestCoursewareImgList(const std::string& coursewareId) override
    {
        if (!window_)
            return false;
        Pull();
        BackendServer::GetInstance()->ReqCoursewareImgList(coursewareId, false);
        if (!window_)
            return false;
        Push();
        return true;
    }
    void LeavingPage() override
    {
        turning_page_ = true;
        if (window_)
            window_->LeavePageForPeer();
    }
    void PageTurned() override
    {
        turning_page_ = false;
        if (window_)
            window_->ShowOwnPageStrokes();
    }

private:
    // The window's state to the reader, and back.
    void Push()
    {
        MultiBoardReader::State& state = reader_.state();
        state.scale_x = window_->horizontal_scale_;
        state.scale_y = window_->vertical_scale_;
        state.sender_width = window_->sender_board_width_;
        state.sender_height = window_->sender_board_height_;
        state.doc_open = window_->doc_open_;
        state.remote_open = window_->remote_open_;
        state.pending_page = window_->pending_page_;
        state.courseware_id = window_->current_courseware_id_;
    }
    void Pull()
    {
        const MultiBoardReader::State& state = reader_.state();
        window_->horizontal_scale_ = state.scale_x;
        window_->vertical_scale_ = state.scale_y;
        window_->sender_board_width_ = state.sender_width;
        window_->sender_board_height_ = state.sender_height;
        window_->doc_open_ = state.doc_open;
        window_->remote_open_ = state.remote_open;
        window_->pending_page_ = state.pending_page;
        window_->current_courseware_id_ = state.courseware_id;
    }

    QPointer<ClassroomToMultiWidget> window_;
    MultiBoardReader reader_{this};
    bool turning_page_ = false;
};

ClassroomToMultiWidget::BoardLink& ClassroomToMultiWidget::Link()
{
    if (!board_link_)
        board_link_ = std::make_shared<BoardLink>(this);
    return *board_link_;
}

void ClassroomToMultiWidget::ParseChannelMessage(const char* text, size_t length, uint32_t sender)
{
    const int role = SenderRole(sender);
    Link().Reading([&](MultiBoardReader& reader) { reader.ParseChannelMessage(text, length, role); });
}

void ClassroomToMultiWidget::ParseDrawMessage(std::string payload)
{
    Link().Reading([&](MultiBoardReader& reader) { reader.ParseDrawMessage(std::move(payload)); });
}

void ClassroomToMultiWidget::ParsePageDrawData(std::string payload)
{
    Link().Reading([&](MultiBoardReader& reader) { reader.ParsePageDrawData(std::move(payload)); });
}

void ClassroomToMultiWidget::ParseClassRoomInfo(std::string payload)
{
    Link().Reading([&](MultiBoardReader& reader) { reader.ParseClassRoomInfo(std::move(payload)); });
}

void ClassroomToMultiWidget::ParseDrawDataList(const QString& strokeList)
{
    Link().Reading([&](MultiBoardReader& reader) { reader.ParseDrawDataList(strokeList); });
}

QPoint ClassroomToMultiWidget::TakeScaledPoint(std::string& pointText)
{
    QPoint point;
    Link().Reading([&](MultiBoardReader& reader) { point = reader.TakeScaledPoint(pointText); });
    return point;
}

void ClassroomToMultiWidget::SendEnvelope(const MultiBoardMessage& message)
{
    velqo::SendEnvelope(signalling_api_, classroom_info_.signallingChannelId_, message);
}

void ClassroomToMultiWidget::onMessageSendError(const char* message_id, size_t message_id_size, int code)
{
    LOG(WARNING) << "board message "
                 << std::string(message_id ? message_id : "", message_id ? message_id_size : 0)
                 << " was not sent, code " << code;
}

void ClassroomToMultiWidget::SendBoardSize()
{
    Link().sender.SendBoardSize();
}

void ClassroomToMultiWidget::OnNoitfyDrawShape()
{
    Link().sender.OnNoitfyDrawShape();
}

void ClassroomToMultiWidget::OnNotifyPenBoardDraw()
{
    Link().sender.OnNotifyPenBoardDraw();
}

void ClassroomToMultiWidget::NoitfyFinishClass()
{
    Link().sender.NoitfyFinishClass();
}

void ClassroomToMultiWidget::NoitfyClassRoomInfo()
{
    Link().sender.NoitfyClassRoomInfo();
}

void ClassroomToMultiWidget::SendTextDraw(const QString& text, const QRectF& rect)
{
    Link().sender.SendTextDraw(text, rect);
}

void ClassroomToMultiWidget::SendClearDraw()
{
    Link().sender.SendClearDraw();
}

void ClassroomToMultiWidget::SendOpenDoc(const std::string& coursewareId)
{
    Link().sender.SendOpenDoc(coursewareId);
}

void ClassroomToMultiWidget::SendPageDrawData(int pageNum, const std::string& courseId)
{
    Link().sender.SendPageDrawData(pageNum, courseId);
}

void ClassroomToMultiWidget::SendCloseDoc(int first, int second)
{
    Link().sender.SendCloseDoc(first, second);
}

void ClassroomToMultiWidget::SendCode13(const std::string& text)
{
    Link().sender.SendCode13(text);
}

QVariantList ClassroomToMultiWidget::BuildDrawDataList(bool currentBoard, int page)
{
    return Link().sender.BuildDrawDataList(currentBoard, page);
}

}  // namespace velqo
