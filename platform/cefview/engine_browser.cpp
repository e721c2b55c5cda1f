/*
 * Defines the page interface's destructor here, once, outside the header.
 */
#include "platform/cefview/engine_browser.h"

namespace velqo {

EngineBrowser::~EngineBrowser() = default;

}  // namespace velqo
