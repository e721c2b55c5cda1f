/*
 * Answers a crash with the ending verdict and ignores the exception pointers.
 */
#include "faultcatch/unhandle_exception_impl.h"

namespace velqo {

LONG UnhandleExceptionImpl::UnhandleExceptionFilter(EXCEPTION_POINTERS*)
{
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace velqo
