#pragma once

#include "hostprobe/system_status.h"

#include <cstdint>

namespace velqo {

// The machine's processor load.
class ProcessorUsage {
public:
    virtual ~ProcessorUsage() = default;  // owners delete through this type
    virtual std::uint32_t GetUsagePercent() = 0;
};

// Load between two samples of the system time totals: busy share of the
// kernel (idle included) plus user time that passed.
class ProcessorUsageWinImpl : public ProcessorUsage {
public:
    // Takes the first sample, so the first reading covers the time since now.
    ProcessorUsageWinImpl();

    // Takes a new sample and returns the load since the previous one.
    std::uint32_t GetUsagePercent() override;
    std::uint32_t processor_usage_percent() const { return processor_usage_percent_; }
    void set_processor_usage_percent(unsigned long percent);

private:
    bool QueryProcessorState();
    // part ÷ whole × 100, 0 when whole is not positive.
    static double PercentCalc(double part, double whole);

    FileTime previous_idle_time_;
    FileTime previous_kernel_time_;
    FileTime previous_user_time_;
    FileTime idle_time_;
    FileTime kernel_time_;
    FileTime user_time_;
    std::uint32_t processor_usage_percent_ = 0;
};

}  // namespace velqo
