/*
 * Downloads a URL to a file on a worker thread. Start claims running_ and launches Run, which
 * checks the path and address, performs the blocking transfer and reports the outcome. During the
 * transfer OnProgress and the cancel check watch stop_ and the engine's abort state. mutex_ guards
 * running_, which the destructor waits on; the two atomics are shared without it.
 */
#include "libcomms/win_download_connect.h"

#include "libbedrock/log_mask.h"
#include "libcomms/detached_workers.h"
#include "libcomms/network_exchange.h"
#include "libcomms/safe_save_path.h"

#include "libbedrock/url_download.h"

#include <QDebug>
#include <QFile>

#include <system_error>

namespace velqo {

WinDownloadConnect::WinDownloadConnect(const QString& url, const QString& save_path)
    : DownloadConnect(url, save_path)
{
}

WinDownloadConnect::~WinDownloadConnect()
{
    // The flag comes first so the wait is short. The wait belongs here, while the members and the
    // OnProgress override that the worker uses still exist.
    stop_ = true;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !running_; });
}

void WinDownloadConnect::Start()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_)
            return;
        running_ = true;
    }
    try {
        DetachedWorkers::Instance().Start([this] { Run(); });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        emit SigFinished(false, GetUrl(), GetSavePath());
    }
}

void WinDownloadConnect::Stop()
{
    stop_ = true;
}

void WinDownloadConnect::Run()
{
    const QString url = GetUrl();
    const QString path = GetSavePath();
    const std::uint64_t epoch = NetworkExchange::AbortEpoch();
    bool success = false;
    // Only http(s) addresses, and only into a path that stays in its folder.
    if (IsSafeSavePath(path) && NetworkExchange::HttpUrl(url.toStdString()).isValid()) {
        // Removed only after both checks; a failed download then leaves no earlier file that could
        // pass for its result.
        QFile::remove(path);
        UrlDownloadLimits limits;
        limits.idle_timeout_ms = NetworkExchange::TransferTimeout();
        limits.deadline = NetworkExchange::FileDeadline();
        // A stop ends the transfer at once, even on a server that sends
        // nothing and so never reaches the progress report.
        limits.cancelled = [this, epoch] { return stop_ || NetworkExchange::AbortedSince(epoch); };
        // The Qt download keeps no cache entry that would need clearing.
        success = DownloadUrlToFile(url, path, this, limits);
    }
    if (!abort_reported_)
        emit SigFinished(success, url, path);
    // Comes after the signal, as the destructor may finish once running_ is false. Notifying under
    // the lock keeps done_ alive until the call returns.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    done_.notify_all();
}

HRESULT WinDownloadConnect::OnProgress(unsigned long progress, unsigned long progress_max, unsigned long,
                                       const wchar_t*)
{
    if (stop_ || NetworkExchange::Aborting()) {
        qDebug().noquote() << "abort:" + LogMask::Masked(GetUrl());
        // exchange returns the previous value, so repeated callbacks after a stop emit once.
        if (!abort_reported_.exchange(true))
            emit SigFinished(false, GetUrl(), GetSavePath());
        return kE_ABORT;
    }
    if (progress_max != 0)
        DownloadProgress(static_cast<qint64>(progress), static_cast<qint64>(progress_max));
    return kS_OK;
}

}  // namespace velqo
