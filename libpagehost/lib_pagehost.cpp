/*
 * Defines the marker class's special members out of line, all defaulted.
 */
#include "libpagehost/lib_pagehost.h"

LibPagehost::LibPagehost() = default;

LibPagehost::~LibPagehost() = default;

LibPagehost& LibPagehost::operator=(const LibPagehost&) = default;
