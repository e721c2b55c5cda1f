// Plays the board messages of a board file back onto a board of its own,
// one stored time step per 1000 ms tick, from the first stored row's time
// to the newest; every row is read as a multi-member board message. The
// file is opened on the replay store's own connection, never the account
// database's. Playing starts when the window is made; the window keeps the
// last drawn state when it ends. Nothing in the client opens it.
#pragma once

#include "libbedrock/api/courseware_records.h"
#include "libbedrock/board_message.h"
#include "libbedrock/board_message_dao.h"
#include "mirolan/board/paint_context.h"
#include "mirolan/legacy/multi_board_reader.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QStackedWidget;
class QTimer;

namespace velqo {

class PaintArea;

class PlayDrawRecordWidget : public QDialog, private MultiBoardTarget {
    Q_OBJECT
public:
    // Plays board_file, or DefaultBoardFile() when it is empty.
    explicit PlayDrawRecordWidget(QWidget* parent = nullptr, const QString& board_file = QString());
    ~PlayDrawRecordWidget() override;

    // "<record folder>/board_message.data".
    static QString DefaultBoardFile();
    QString BoardFile() const { return board_file_; }
    // The database connection of this window's store.
    QString StoreConnection() const { return store_.ConnectionName(); }

    void StartPlay();
    // Asks for a page image of the page-image list; nothing while the list
    // is empty or page is outside it.
    void RequestPageImage(int page);

    // The reader of the multi-member board messages on this window's board;
    // a stored message was judged when it was received.
    void ParseChannelMessage(const char* text, size_t length)
    {
        reader_.ParseChannelMessage(text, length, MultiBoardReader::kFromRecord);
    }
    MultiBoardReader& Reader() { return reader_; }

    // Playing until the cursor has passed the newest stored time.
    bool IsPlaying() const;
    int TickInterval() const;
    PaintArea* CurrentBoard() const { return current_board_; }
    PaintArea* Board(int index) const;
    QStackedWidget* BoardStack() const { return stack_; }
    int64_t Cursor() const { return cursor_; }
    // Rows applied in the last tick.
    size_t LastTickRows() const { return last_tick_rows_; }
    // In place of the blocking page-list request of a stored "09" or "14".
    void SetCoursewareListRequest(std::function<void(const std::string&)> request);

signals:
    void sigReDrawBoard();
    void sigReDrawSelf();
    void sigOtherDrawBoard();
    void sigClearAllDraw();
    void sigClearOtherDraw();
    void sigSwitchBoard(QString id);
    void sigFinishClassMesssage(QString msg);

public slots:
    void ReDrawBoard();
    void OnOtherDrawBoard();
    void OnBoradSwitchInit(QString id);
    void OnClearAllDraw();
    void OnClearOtherDraw();
    void OnEarseDraw();
    void OnTimerTask();

private:
    // What the reader asks of this window.
    QSize ShownBoardSize() override;
    void AddOtherDraw(std::shared_ptr<PaintStroke> stroke) override;
    void EmitOtherDrawBoard() override { emit sigOtherDrawBoard(); }
    void EmitClearAllDraw() override { emit sigClearAllDraw(); }
    void EmitReDrawBoard() override { emit sigReDrawBoard(); }
    void EmitSwitchBoard(const QString& id) override { emit sigSwitchBoard(id); }
    // A page's strokes are drawn; its image only when the list has one.
    void ShowPage(int page) override;
    bool RequestCoursewareImgList(const std::string& coursewareId) override;

    void BuildWindow();
    PaintArea* MakeBoard(const std::string& id);

    QString board_file_;
    PaintArea* boards_[2] = {nullptr, nullptr};
    QStackedWidget* stack_ = nullptr;
    PaintArea* current_board_ = nullptr;
    PaintContext context_;
    MultiBoardReader reader_{this};
    std::vector<CoursewareImage> page_images_;
    BoardMessageDao store_;
    bool store_open_ = false;
    int64_t start_ = 0;
    int64_t end_ = 0;
    int64_t cursor_ = 0;
    std::list<BoardMessage> rows_;
    size_t last_tick_rows_ = 0;
    std::unique_ptr<QTimer> timer_;
    std::function<void(const std::string&)> list_request_;
};

}  // namespace velqo
