#pragma once

#include <QMetaType>

namespace velqo {

// One pen sample: raw receiver units (x 0 to 14335, y 0 to 8191) inside the
// driver, target units once delivered. The low byte of status is the
// receiver's status byte (0x11: the pen touches the paper).
struct pen_info {
    short status = 0;
    unsigned short x = 0;
    unsigned short y = 0;
    short down = 0;
};
static_assert(sizeof(pen_info) == 8, "a pen sample is four 16-bit values");

// Registers the metatype under the name "pen_info" (once).
void RegisterPenInfoMetaType();

}  // namespace velqo

Q_DECLARE_METATYPE(velqo::pen_info)
