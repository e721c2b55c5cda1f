#include "slideport/office_convert.h"

namespace velqo {

OfficeConvert::~OfficeConvert() = default;

}  // namespace velqo
