// One painter kept open on the drawing layer for the moves of a freehand
// drag. Each move's segment is queued and the queue drawn at once when
// the board is painted, another operation touches the layer, or the pen
// changes: segment after segment in one tight loop, rather than one segment
// between two rounds of mouse-event delivery. Whoever touches the layer
// otherwise closes it (or takes the painter) first.
#pragma once

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <vector>

namespace velqo {

class LivePainter {
public:
    LivePainter() = default;
    ~LivePainter() { Close(); }
    LivePainter(const LivePainter&) = delete;
    LivePainter& operator=(const LivePainter&) = delete;

    // An antialiased painter open on layer (reopened when the layer is
    // another one), queued segments drawn; null when the layer cannot be
    // painted on.
    QPainter* On(QImage* layer);
    // Queues line, segment `index` of the stroke (from its point index),
    // drawn with pen in mode; false (nothing queued) when the layer cannot
    // be painted on.
    bool Line(QImage* layer, const QLine& line, size_t index, const QPen& pen,
              QPainter::CompositionMode mode);
    // Draws the queued segments, joined ones run by run as a replay does.
    void Flush();
    void Close();
    // A new stroke begins: its segments are counted afresh.
    void BeginStroke();
    // Whether a run of the stroke was drawn in two parts (a paint came in
    // between): the layer then differs from the stroke's replay in the
    // antialiased rims where the parts meet.
    bool RunSplit() const { return run_split_; }

private:
    bool Open(QImage* layer);

    // A long drag on a board nobody paints still reaches its layer.
    static constexpr size_t kMaxQueued = 256;

    struct Queued {
        QLine line;
        size_t index = 0;
    };
    void DrawQueued();

    QPainter painter_;
    QImage* layer_ = nullptr;
    std::vector<Queued> queued_;
    std::vector<QPoint> run_points_;
    // The last segment drawn of the stroke, when one was.
    size_t last_drawn_ = 0;
    bool drew_ = false;
    bool run_split_ = false;
    QPen pen_;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
};

}  // namespace velqo
