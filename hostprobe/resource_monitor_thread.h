#pragma once

#include <QThread>

#include <atomic>

namespace velqo {

class ProcessorUsage;
class MemoryUsage;

// Samples processor and memory load once per interval on its own thread
// and emits each as a whole percentage; the first pair goes out as soon as
// the thread starts.
class ResourceMonitorThread : public QThread {
    Q_OBJECT

public:
    ResourceMonitorThread();
    // Stops a running loop (sets the exit flag and waits), then frees the
    // measurement objects.
    ~ResourceMonitorThread() override;

    void SetExit(bool exit) { exit_ = exit; }
    bool GetExit() const { return exit_; }
    // Seconds between samples; values below 1 count as 1.
    void SetInterval(int seconds) { interval_ = seconds; }
    int GetInterval() const { return interval_; }

    ProcessorUsage* GetProcessorUsageObject() { return processor_; }
    MemoryUsage* GetMemoryUsageObject() { return memory_; }

signals:
    void ProcessorUsagePercent(int percent);
    void PhysicalMemoryUsagePercent(int percent);

protected:
    void run() override;

private:
    // Sleeps one interval, waking early once the exit flag is set.
    void SleepInterval();

    ProcessorUsage* processor_;
    MemoryUsage* memory_;
    std::atomic<bool> exit_{false};
    std::atomic<int> interval_{1};
};

}  // namespace velqo
