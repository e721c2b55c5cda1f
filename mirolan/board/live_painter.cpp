#include "mirolan/board/live_painter.h"

namespace velqo {

bool LivePainter::Open(QImage* layer)
{
    if (layer_ == layer && painter_.isActive())
        return true;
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

bool LivePainter::Line(QImage* layer, const QLine& line, const QPen& pen, QPainter::CompositionMode mode)
{
    if (!Open(layer))
        return false;
    if (!queued_.empty() && (mode != mode_ || pen != pen_))
        Flush();
    if (queued_.empty()) {
        pen_ = pen;
        mode_ = mode;
    }
    queued_.push_back(line);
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
    for (const QLine& line : queued_)
        painter_.drawLine(line);
    queued_.clear();
}

void LivePainter::Close()
{
    Flush();
    queued_.clear();
    if (painter_.isActive())
        painter_.end();
    layer_ = nullptr;
}

}  // namespace velqo
