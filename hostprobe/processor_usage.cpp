/*
 * Derives processor load from the difference between two samples of running idle, kernel and user
 * totals. The constructor stores the first sample as the previous one; each reading takes a new
 * sample, computes the load and then makes that sample the previous one.
 */
#include "hostprobe/processor_usage.h"

#include "hostprobe/usage_math.h"

namespace velqo {

ProcessorUsageWinImpl::ProcessorUsageWinImpl()
{
    if (QueryProcessorState()) {
        previous_idle_time_ = idle_time_;
        previous_kernel_time_ = kernel_time_;
        previous_user_time_ = user_time_;
    }
}

bool ProcessorUsageWinImpl::QueryProcessorState()
{
    return GetSystemTimes(&idle_time_, &kernel_time_, &user_time_);  // failure keeps the old sample
}

double ProcessorUsageWinImpl::PercentCalc(double part, double whole)
{
    return whole > 0 ? part / whole * 100.0 : 0.0;
}

std::uint32_t ProcessorUsageWinImpl::GetUsagePercent()
{
    // If this fails, current and previous samples stay equal, the differences are zero and the
    // result is 0.
    QueryProcessorState();
    std::int64_t kernel = CompareFileTimeEx(previous_kernel_time_, kernel_time_);
    std::int64_t user = CompareFileTimeEx(previous_user_time_, user_time_);
    std::int64_t idle = CompareFileTimeEx(previous_idle_time_, idle_time_);
    // Kernel 80, user 20 and idle 60 give a total of 100 and a load of 40.
    double total = static_cast<double>(kernel) + static_cast<double>(user);
    double load = PercentCalc(total - static_cast<double>(idle), total);
    // Counters that went backwards (a reset) must not give a wild figure.
    processor_usage_percent_ = load <= 0 ? 0 : load >= 100 ? 100 : static_cast<std::uint32_t>(load);
    previous_idle_time_ = idle_time_;
    previous_kernel_time_ = kernel_time_;
    previous_user_time_ = user_time_;
    return processor_usage_percent_;
}

void ProcessorUsageWinImpl::set_processor_usage_percent(unsigned long percent)
{
    processor_usage_percent_ = static_cast<std::uint32_t>(percent);
}

}  // namespace velqo
