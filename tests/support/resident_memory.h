#pragma once

// The resident memory of another process, read from /proc/<pid>/status
// (VmRSS): once, or sampled on a thread of its own for its peak.

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace velqo::test {

// VmRSS of the process in bytes; -1 when it cannot be read.
qint64 ResidentBytes(qint64 pid);

class ResidentSampler {
public:
    // Starts sampling at once; the first sample is the start figure.
    explicit ResidentSampler(qint64 pid, int interval_ms = 20);
    ~ResidentSampler();
    ResidentSampler(const ResidentSampler&) = delete;
    ResidentSampler& operator=(const ResidentSampler&) = delete;

    // Stops sampling and takes the end figure.
    void Stop();
    qint64 Start() const { return start_; }
    qint64 Peak() const { return peak_; }
    qint64 End() const { return end_; }

private:
    const qint64 pid_;
    const qint64 start_;
    std::atomic<qint64> peak_;
    qint64 end_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace velqo::test
