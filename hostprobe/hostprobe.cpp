/*
 * Provides the one out-of-line definition that the marker class needs.
 */
#include "hostprobe/hostprobe.h"

// Defaulted here and not in the header, so the constructor is compiled into this library and users
// of the class must link against it.
Hostprobe::Hostprobe() = default;
