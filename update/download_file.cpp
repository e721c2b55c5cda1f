/*
 * Turns Qt's interruption request for the current thread into the abort code of a download's
 * progress callback.
 */
#include "update/download_file.h"

namespace velqo {

bool CurrentThreadInterrupted()
{
    return QThread::currentThread()->isInterruptionRequested();
}

HRESULT CancelOnInterruption::OnProgress(unsigned long, unsigned long, unsigned long, const wchar_t*)
{
    return CurrentThreadInterrupted() ? kE_ABORT : kS_OK;
}

}  // namespace velqo
