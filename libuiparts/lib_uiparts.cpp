/*
 * Defines the empty class's special members with their default behaviour.
 */
#include "libuiparts/lib_uiparts.h"

namespace velqo {

LibUiparts::LibUiparts() = default;
LibUiparts::~LibUiparts() = default;
LibUiparts& LibUiparts::operator=(const LibUiparts&) = default;

}  // namespace velqo
