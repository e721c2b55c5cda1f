#pragma once

#include <QString>

namespace velqo {

// The library's thin vertical scroll bar with its own arrow pictures.
QString ThinScrollBarStyle();

}  // namespace velqo
