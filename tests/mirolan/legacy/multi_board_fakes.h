// A board and the window around it, as far as the board-message senders
// and reader need one: what the senders send is kept, what the reader asks
// of its window is written down in order.
#pragma once

#include "mirolan/board/paint_area.h"
#include "mirolan/legacy/multi_board_reader.h"
#include "mirolan/legacy/multi_board_sender.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velqo::test {

// Plays both sides of a board window over one real PaintArea. Senders read their input from the
// public fields a test sets, and their messages pile up in sent. Reader requests are noted in
// calls, and the drawing ones are then carried out on the board, so a test can check both the
// order of requests and the resulting strokes.
class FakeMultiWindow : public MultiBoardSource, public MultiBoardTarget {
public:
    FakeMultiWindow(int width, int height, const std::string& id = "board0")
    {
        board.SetBoardSize(width, height);
        board.SetBoardId(id);
        // Senders put this pen and mode in their messages, which is why tests expect "(12,34,56)"
        // and width 3.
        context.pen = QPen(QColor(12, 34, 56), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        context.draw_mode = "01";
    }

    // Senders' side.
    PaintArea* ShownBoard() override { return &board; }
    PaintContext DrawingContext() override { return context; }
    QSize WhiteBoardSize() override { return white_board; }
    bool DocumentOpen() override { return doc_open; }
    int CurrentPage() override { return page; }
    std::string CurrentCoursewareId() override { return courseware; }
    std::vector<PaintStrokePtr> PageStrokes(int index) override
    {
        // An unknown page gives an empty list, and find adds no entry to the map.
        const auto found = pages.find(index);
        return found == pages.end() ? std::vector<PaintStrokePtr>() : found->second;
    }
    void SendEnvelope(const MultiBoardMessage& message) override { sent.push_back(message); }

    // Reader's side.
    QSize ShownBoardSize() override { return QSize(board.GetDrawWidth(), board.GetDrawHeight()); }
    // Leaves no entry in calls; tests see the stroke through GetLastOtherDraw.
    void AddOtherDraw(PaintStrokePtr stroke) override { board.AddOtherDraw(std::move(stroke)); }
    void EmitOtherDrawBoard() override
    {
        calls << "other";
        board.OtherDrawBoard();
    }
    void EmitClearAllDraw() override
    {
        calls << "clear";
        board.ClearAllDraw();
    }
    void EmitReDrawBoard() override
    {
        calls << "redraw";
        board.RenderDrawBoard();
    }
    // Only noted: the board keeps its identifier, so strokes that follow a switch still land on
    // the same board.
    void EmitSwitchBoard(const QString& id) override { calls << "switch " + id; }
    void ShowPage(int index) override { calls << QStringLiteral("page %1").arg(index); }
    void LeavingPage() override { calls << "leave"; }
    void PageTurned() override { calls << "turned"; }
    bool RequestCoursewareImgList(const std::string& id) override
    {
        // The request is always reported as accepted, though no list is ever delivered.
        calls << "list " + QString::fromStdString(id);
        return true;
    }

    PaintArea board;
    PaintContext context;
    QSize white_board{1200, 900};
    bool doc_open = false;
    int page = 0;
    std::string courseware;
    std::map<int, std::vector<PaintStrokePtr>> pages;
    std::vector<MultiBoardMessage> sent;
    QStringList calls;
};

}  // namespace velqo::test
