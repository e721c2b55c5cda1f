/*
 * Gives the otherwise empty class a constructor that is compiled into the library.
 */
#include "libbedrock/lib_bedrock.h"

namespace velqo {

LibBedrock::LibBedrock() = default;

}  // namespace velqo
