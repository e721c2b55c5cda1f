/*
 * Holds the default constructor of FaultCatch, defined out of line.
 */
#include "faultcatch/fault_catch.h"

namespace velqo {

FaultCatch::FaultCatch() = default;

}  // namespace velqo
