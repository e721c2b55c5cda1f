#include "mirolan/board/live_painter.h"

namespace velqo {

QPainter* LivePainter::On(QImage* layer)
{
    if (layer_ == layer && painter_.isActive())
        return &painter_;
    Close();
    if (!layer || layer->isNull() || !painter_.begin(layer))
        return nullptr;
    painter_.setRenderHint(QPainter::Antialiasing);
    layer_ = layer;
    return &painter_;
}

void LivePainter::Close()
{
    if (painter_.isActive())
        painter_.end();
    layer_ = nullptr;
}

}  // namespace velqo
