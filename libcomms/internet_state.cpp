/*
 * Runs monitor threads that look up one host name, emit the result and sleep until the period ends
 * or exit() wakes them. All threads share stop_, which is never reset.
 */
#include "libcomms/internet_state.h"

#include <QHostInfo>

#include <chrono>

namespace velqo {

const char* const InternetState::kDefaultProbeHost = "www.example.com";

InternetState* InternetState::GetInstance()
{
    static InternetState instance;
    return &instance;
}

InternetState::InternetState(QString probe_host, int period_ms)
    : probe_host_(std::move(probe_host)), period_ms_(period_ms)
{
}

InternetState::~InternetState()
{
    exit();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock but joined without it, because a monitor thread needs mutex_ in
        // Pause before it can end.
        threads.swap(threads_);
    }
    for (std::thread& thread : threads)
        thread.join();
}

void InternetState::start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.emplace_back([this] { Monitor(); });
}

void InternetState::exit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that it cannot fall between Pause's check and its sleep, where
        // the notification would be lost.
        stop_ = true;
    }
    wake_.notify_all();
}

void InternetState::Monitor()
{
    while (!stop_) {
        const QHostInfo info = QHostInfo::fromName(probe_host_);
        // The lookup blocks, so exit() may have come meanwhile; its result is then dropped.
        if (stop_)
            return;
        emit SigInternetState(info.error() == QHostInfo::NoError);
        if (!Pause())
            return;
    }
}

bool InternetState::Pause()
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(period_ms_), [this] { return stop_.load(); });
}

}  // namespace velqo
