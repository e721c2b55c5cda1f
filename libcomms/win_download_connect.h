#pragma once

#include "libcomms/download_connect.h"

#include "platform/urlmon/bind_status_callback.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace velqo {

// A DownloadConnect whose transfer is the platform's blocking URL download,
// run on a worker thread of its own with this object as its progress
// callback. SigProgress and SigFinished come from that thread (queued to
// receivers elsewhere). Stop ends the transfer at once (at the latest at the
// next progress report or check of the stop flag) with SigFinished(false); a
// download that runs to its end reports its outcome with SigFinished too.
// Destroying the object stops the download and waits for the worker.
class WinDownloadConnect : public DownloadConnect, public IBindStatusCallback {
    Q_OBJECT
public:
    WinDownloadConnect(const QString& url, const QString& save_path);
    ~WinDownloadConnect() override;

    void Start() override;
    void Stop() override;

    HRESULT OnProgress(unsigned long progress, unsigned long progress_max, unsigned long status,
                       const wchar_t* status_text) override;

private:
    void Run();

    std::atomic<bool> stop_{false};
    std::atomic<bool> abort_reported_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    bool running_ = false;
};

}  // namespace velqo
