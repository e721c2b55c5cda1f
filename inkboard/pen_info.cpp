/*
 * Registers pen_info with Qt through a function-local static, initialised on the first call.
 */
#include "inkboard/pen_info.h"

namespace velqo {

void RegisterPenInfoMetaType()
{
    static const int registered = qRegisterMetaType<pen_info>("pen_info");
    (void)registered;
}

}  // namespace velqo
