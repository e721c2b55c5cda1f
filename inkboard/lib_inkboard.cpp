/*
 * Defines the marker's constructor out of line, giving the library a symbol.
 */
#include "inkboard/lib_inkboard.h"

namespace velqo {

LibInkboard::LibInkboard() = default;

}  // namespace velqo
