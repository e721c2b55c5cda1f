#pragma once

#include "platform/urlmon/bind_status_callback.h"

#include <QThread>

namespace velqo {

// Base of the updater's two workers. A worker stops soon after
// QThread::requestInterruption: between steps, while it waits, and in the
// middle of a download as soon as data arrives.
class DownloadFile : public QThread {
    Q_OBJECT
public:
    DownloadFile() = default;

signals:
    void DownloadProgress(ulong progress, ulong total);
    void DownloadFinish(bool result);
    void NetworkConnectionFailed();
};

// Cancels a blocking download once the thread running it was asked to stop.
class CancelOnInterruption : public IBindStatusCallback {
public:
    HRESULT OnProgress(unsigned long progress, unsigned long progress_max, unsigned long status,
                       const wchar_t* status_text) override;
};

// True when the calling thread was asked to stop.
bool CurrentThreadInterrupted();

}  // namespace velqo
