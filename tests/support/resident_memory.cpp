/*
 * Reads VmRSS from the process's status file; a background thread raises the peak between the
 * first figure, taken at construction, and the last, taken by Stop.
 */
#include "tests/support/resident_memory.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>

namespace velqo::test {

qint64 ResidentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    // "VmRSS:  2048 kB" is cut to "2048" and returned as 2097152.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

ResidentSampler::ResidentSampler(qint64 pid, int interval_ms)
    : pid_(pid), start_(ResidentBytes(pid)), peak_(start_)
{
    thread_ = std::thread([this, interval_ms] {
        while (!stopping_) {
            const qint64 now = ResidentBytes(pid_);
            qint64 peak = peak_;
            // A failed exchange reloads peak; a failed reading, -1, never raises it.
            while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
        }
    });
}

ResidentSampler::~ResidentSampler()
{
    Stop();
}

void ResidentSampler::Stop()
{
    // The destructor's call after an explicit Stop keeps the end figure.
    if (!thread_.joinable())
        return;
    stopping_ = true;
    thread_.join();
    end_ = ResidentBytes(pid_);
    peak_ = std::max<qint64>(peak_, end_);
}

}  // namespace velqo::test
