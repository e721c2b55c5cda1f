/*
 * Runs a loop on its own thread that emits processor load, then memory load, then sleeps. Other
 * threads steer it through two atomics, the exit flag and the interval.
 */
#include "hostprobe/resource_monitor_thread.h"

#include "hostprobe/memory_usage.h"
#include "hostprobe/processor_usage.h"

#include <QDeadlineTimer>

namespace velqo {

namespace {

// Longest single nap, so an exit request doesn't have to wait out a long interval.
constexpr int kExitCheckMs = 20;

}  // namespace

ResourceMonitorThread::ResourceMonitorThread()
    : processor_(new ProcessorUsageWinImpl), memory_(new MemoryUsageWinImpl)
{
}

ResourceMonitorThread::~ResourceMonitorThread()
{
    // Set before wait(), or the loop would not end; run() uses both objects until it returns.
    exit_ = true;
    wait();
    delete processor_;
    delete memory_;
}

void ResourceMonitorThread::run()
{
    while (!exit_) {
        emit ProcessorUsagePercent(static_cast<int>(processor_->GetUsagePercent()));
        emit PhysicalMemoryUsagePercent(static_cast<int>(memory_->GetPhysicalMemoryUsagePercent()));
        SleepInterval();
    }
}

void ResourceMonitorThread::SleepInterval()
{
    int seconds = interval_;
    QDeadlineTimer deadline(static_cast<qint64>(seconds < 1 ? 1 : seconds) * 1000);
    while (!exit_ && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kExitCheckMs, deadline.remainingTime())));
}

}  // namespace velqo
