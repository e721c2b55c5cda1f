// One painter kept open on the drawing layer for the moves of a freehand
// drag, so that each move pays for its segment and not for opening and
// closing a painter. Whoever touches the layer otherwise closes it first.
#pragma once

#include <QImage>
#include <QPainter>

namespace velqo {

class LivePainter {
public:
    LivePainter() = default;
    ~LivePainter() { Close(); }
    LivePainter(const LivePainter&) = delete;
    LivePainter& operator=(const LivePainter&) = delete;

    // An antialiased painter open on layer (reopened when the layer is
    // another one); null when the layer cannot be painted on.
    QPainter* On(QImage* layer);
    void Close();

private:
    QPainter painter_;
    QImage* layer_ = nullptr;
};

}  // namespace velqo
