// One painter kept open on the drawing layer for the moves of a freehand
// drag. Each move's segment is queued and the queue drawn in one run when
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
    // Queues line, drawn with pen in mode; false (nothing queued) when the
    // layer cannot be painted on.
    bool Line(QImage* layer, const QLine& line, const QPen& pen, QPainter::CompositionMode mode);
    // Draws the queued segments.
    void Flush();
    void Close();

private:
    bool Open(QImage* layer);

    // A long drag on a board nobody paints still reaches its layer.
    static constexpr size_t kMaxQueued = 256;

    QPainter painter_;
    QImage* layer_ = nullptr;
    std::vector<QLine> queued_;
    QPen pen_;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
};

}  // namespace velqo
