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

void ReportHandOver::Abandon()
{
    ++generation_;
    loop_->WakeWaiters();
}

EventLoop::GiveUp ReportHandOver::GiveUp() const
{
    return [this, generation = generation_.load()] { return generation_.load() != generation; };
}

}  // namespace velqo::sigsdk
