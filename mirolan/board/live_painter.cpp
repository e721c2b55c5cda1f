/*
 * Collects a drag's segments and draws them in batches through a painter that stays open between
 * moves. Line queues; a full queue, a new pen or mode, On and Close all flush, which keeps the
 * drawing order. The index of the last segment drawn is remembered across batches to notice a run
 * that was cut in two.
 */
#include "mirolan/board/live_painter.h"

#include "mirolan/board/segment_run.h"

namespace velqo {

bool LivePainter::Open(QImage* layer)
{
    if (layer_ == layer && painter_.isActive())
        return true;
    // Draws what is queued on the old layer before switching; an active QPainter also cannot begin
    // on another device.
    Close();
    if (!layer || layer->isNull() || !painter_.begin(layer))
        return false;
    painter_.setRenderHint(QPainter::Antialiasing);
    layer_ = layer;
    return true;
}

QPainter* LivePainter::On(QImage* layer)
{
    if (!Open(layer))
        return nullptr;
    Flush();
    return &painter_;
}

bool LivePainter::Line(QImage* layer, const QLine& line, size_t index, const QPen& pen,
                       QPainter::CompositionMode mode)
{
    if (!Open(layer))
        return false;
    // A move to where the pen is adds nothing to the stroke (its point is
    // not kept) nor to the layer.
    if (line.p1() == line.p2())
        return true;
    // The whole queue shares one pen_ and mode_, so segments queued under the old ones must be
    // drawn before these change.
    if (!queued_.empty() && (mode != mode_ || pen != pen_))
        Flush();
    if (queued_.empty()) {
        pen_ = pen;
        mode_ = mode;
        // Only the first segment of a batch can continue a run already drawn. If 7 was drawn last
        // and 8 now arrives in the same run, that run is split.
        if (drew_ && index == last_drawn_ + 1 && RunOf(index) == RunOf(last_drawn_))
            run_split_ = true;
    }
    queued_.push_back({line, index});
    if (queued_.size() >= kMaxQueued)
        Flush();
    return true;
}

void LivePainter::Flush()
{
    if (queued_.empty() || !painter_.isActive())
        return;
    painter_.setCompositionMode(mode_);
    painter_.setPen(pen_);
    DrawQueued();
    last_drawn_ = queued_.back().index;
    drew_ = true;
    queued_.clear();
}

// Joined segments of consecutive indices go together, so that they are
// drawn in the runs a replay draws.
void LivePainter::DrawQueued()
{
    size_t first = 0;
    while (first < queued_.size()) {
        run_points_.clear();
        run_points_.push_back(queued_[first].line.p1());
        size_t next = first;
        // The first segment always matches, so the outer loop advances. Joined segments with
        // indices 10, 11, 13 give one group of 10 and 11, then one starting at 13.
        while (next < queued_.size() && queued_[next].line.p1() == run_points_.back() &&
               queued_[next].index == queued_[first].index + (next - first)) {
            run_points_.push_back(queued_[next].line.p2());
            ++next;
        }
        DrawSegmentRuns(painter_, run_points_.data(), run_points_.size(), queued_[first].index);
        first = next;
    }
}

void LivePainter::BeginStroke()
{
    drew_ = false;
    run_split_ = false;
}

void LivePainter::Close()
{
    Flush();
    // Flush leaves the queue alone when the painter is inactive; clearing it keeps those segments
    // off the next layer.
    queued_.clear();
    if (painter_.isActive())
        painter_.end();
    layer_ = nullptr;
}

}  // namespace velqo
