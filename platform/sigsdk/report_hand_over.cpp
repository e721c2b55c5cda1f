/*
 * Gives the loop's waiting posts a test on a shared counter, which WhileStopping keeps raised
 * while the stop runs.
 */
#include "platform/sigsdk/report_hand_over.h"

namespace velqo::sigsdk {

bool ReportHandOver::Post(EventLoop::Task task)
{
    return loop_->PostWaiting(std::move(task), GiveUp());
}

bool ReportHandOver::RunOrPost(EventLoop::Task task)
{
    return loop_->RunOrPost(std::move(task), GiveUp());
}

void ReportHandOver::WhileStopping(const std::function<void()>& stop)
{
    ++stopping_;
    // Counted first, so a woken waiter finds the stop and gives up.
    loop_->WakeWaiters();
    stop();
    --stopping_;
}

EventLoop::GiveUp ReportHandOver::GiveUp() const
{
    return [this] { return stopping_.load() > 0; };
}

}  // namespace velqo::sigsdk
