// The shared whiteboard as a widget: a scroll area around the layer widget.
// It turns mouse input into strokes, keeps the own and the received strokes,
// the pen and draw mode of the tool bar, the page image and the board size,
// and redraws strokes onto the drawing layer when asked.
#pragma once

#include "mirolan/board/draw_pen_param.h"
#include "mirolan/board/layer_replay_cache.h"
#include "mirolan/board/live_painter.h"
#include "mirolan/board/paint_context.h"
#include "mirolan/board/paint_stroke.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QScrollArea>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velqo {

class PaintWidget;

class PaintArea : public QScrollArea {
    Q_OBJECT
public:
    explicit PaintArea(QWidget* parent = nullptr);

    // What shows around the board, where nothing draws: plainly no board.
    static QColor OffBoardColour() { return QColor(0xb8, 0xbd, 0xc7); }

    // The name the creating window gives the board ("board0", "board1", ...);
    // empty until then.
    void SetBoardId(std::string id) { board_id_ = std::move(id); }
    std::string GetBoardId() const { return board_id_; }
    // The pen and draw mode the next own stroke takes.
    QPen GetPen() const { return pen_; }
    std::string GetDrawMode() const { return draw_mode_; }

    // Pen, draw mode and fill flag of the record (the tool bar's settings).
    void SetDrawPenParam(const DrawPenParam& param);
    // Pen and draw mode of the context.
    void SetPaintContext(const PaintContext& ctx);
    void ChangeDrawMode(std::string code);
    void SetShapeMode(bool on);
    void SetPenCursor(QString icon);

    // Received strokes; drawn by OtherDrawBoard or RenderDrawBoard.
    void AddOtherDraw(PaintStrokePtr stroke);
    // Own strokes restored from a page; nothing is drawn.
    void AddSelfDraw(PaintStrokePtr stroke);
    std::vector<PaintStrokePtr> GetSelfDraws() const;
    std::vector<PaintStrokePtr> GetOtherDraws() const;
    // Whether the board holds a stroke, own or received, without copying
    // them: asked for every received message.
    bool HasDraws() const { return !self_draws_.empty() || !other_draws_.empty(); }
    PaintStrokePtr GetLastSelfDraw() const;
    PaintStrokePtr GetLastOtherDraw() const;

    // Commits the text box as a text stroke at rect: the stroke a text-mode
    // press left waiting, or a new one when none waits.
    void AddTextDraw(QString text, QRectF rect, DrawPenParam param);
    void AddTextDraw(QString text, QRectF rect, PaintContext ctx);
    void SetCurrentDrawYRange(int top, int bottom);

    // A white board of that size with a fresh drawing layer.
    void SetBoardSize(int width, int height);
    void ResetBoardLayer(QColor colour);
    // Shows a page image, shrunk to the board width when wider; false (and
    // nothing changed) when it cannot be read or is too large.
    bool LoadBoardImage(QString path);
    int GetDrawWidth() const;
    int GetDrawHeight() const;
    QPoint GetLastPoint() const;
    PaintWidget* GetPaintWidget() const;
    QPixmap GetBoardPixmap() const;
    float GetScrollPercent() const;
    void SetScrollPercent(float percent);
    bool HasVerticalScroll() const;
    PaintContext CreatePaintContext(const QPoint& point, QImage* layer) const;
    // The same fields written into an existing context.
    void FillPaintContext(PaintContext* ctx, const QPoint& point, QImage* layer) const;

    QPoint ScalePoint(const QPoint& point) const;
    void ResetPen();
    void SetPen(QPen pen);
    void SetMouseEnabled(bool enabled);
    void SetBaseLayerVisible(bool visible);
    // Drag input at a board point on the current drawing layer.
    void MousePressEvent(QPoint point);
    void MouseMoveEvent(QPoint point);
    void MouseReleaseEvent(QPoint point);

signals:
    void sigMouseUp();
    void sigMoveWindow(QPoint point, QPoint gpoint);
    void SigBoardSizeChanged(int width, int height);
    void SigWheelEvent(int y, int max);

public slots:
    void SetPenColor(QColor color);
    void SetPenWidth(int width);
    void ClearAllDraw();
    void ClearOtherDraw();
    void ClearSelfDraw();
    void ClearPreDraw();
    void RenderDrawBoard();
    void OtherDrawBoard();
    void SelfDrawBoard();
    void SetMouseStatusFlag(bool flag);
    bool GetMouseStatusFlag();
    void MousePressEvent(QPoint point, QPoint gpoint, QImage* layer);
    void MouseMoveEvent(QPoint point, QImage* layer);
    void MouseReleaseEvent(QPoint point, QImage* layer);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // The image layer widget's drawing layer; null until the board has a
    // size or a page.
    QImage* Layer();
    // Keeps the drawing layer's picture before the layer is replaced.
    void KeepLayer();
    void FreshLayer();
    // Replays the own, then the received strokes onto layer; on a fresh
    // layer from the kept picture of as many of them as there is one for.
    void ReplayOnto(QImage* layer);
    // The drag just filed stroke; tells the cache whether the layer is still
    // a replay.
    void EndLiveDrawing(const PaintStrokePtr& stroke, const PaintContext& release, size_t points_before);
    void RepaintLayers();
    // Files the stroke in progress (a copy of it) among the own strokes, in
    // place of an earlier copy of the same drag.
    void FileInProgressCopy();
    // The finished stroke takes the place of its copy, or is appended.
    void FileFinishedStroke(PaintStrokePtr stroke);
    // Where the filed copy lies among the own strokes, counted as a change
    // (it is about to be replaced); null when none is filed.
    PaintStrokePtr* FiledCopy();

    bool mouse_pressed_ = false;
    int board_width_ = 0;
    int board_height_ = 0;
    int draw_width_ = 0;
    int draw_height_ = 0;
    int zoom_percent_ = 100;
    int wheel_position_ = -1;
    PaintWidget* paint_widget_ = nullptr;
    QPen pen_;
    QBrush brush_;
    std::string draw_mode_;
    bool solid_ = false;
    QPoint last_point_;
    std::vector<PaintStrokePtr> self_draws_;
    std::vector<PaintStrokePtr> other_draws_;
    // Changes to the two lists other than appending, for the replay cache.
    uint64_t draws_changed_ = 0;
    PaintStrokePtr current_draw_pen_;
    QImage board_image_;
    // The copy of the stroke in progress filed by ClearOtherDraw.
    PaintStrokePtr filed_copy_;
    LayerReplayCache replay_;
    // Open on the layer only between the moves of a freehand drag.
    LivePainter live_painter_;
    PaintContext move_context_;
    // The drag went over a point twice: a live segment of no length.
    bool drag_repeated_ = false;
    std::string board_id_;
};

}  // namespace velqo
