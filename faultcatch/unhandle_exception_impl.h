#pragma once

#include "faultcatch/abstract_unhandled_exception.h"

namespace velqo {

// Writes nothing and starts nothing; the process just ends.
class UnhandleExceptionImpl : public MinidumpUnhandleException {
public:
    LONG UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers) override;
};

}  // namespace velqo
