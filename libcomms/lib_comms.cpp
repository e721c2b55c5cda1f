#include "libcomms/lib_comms.h"

namespace velqo {

LibComms::LibComms() = default;

}  // namespace velqo
