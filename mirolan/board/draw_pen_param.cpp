#include "mirolan/board/draw_pen_param.h"

namespace velqo {

int RegisterDrawPenParam()
{
    // Signals declared inside the namespace name the record unqualified, so
    // both spellings must resolve for queued connections.
    static const int id = [] {
        qRegisterMetaType<DrawPenParam>("DrawPenParam");
        return qRegisterMetaType<DrawPenParam>("velqo::DrawPenParam");
    }();
    return id;
}

}  // namespace velqo
