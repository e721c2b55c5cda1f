#include "hostprobe/hostprobe.h"

namespace velqo {

Hostprobe::Hostprobe() = default;

}  // namespace velqo
