#pragma once

#include "platform/rtcsdk/rate/rate_inputs.h"

#include <algorithm>
#include <deque>

namespace velqo::rtcsdk {

// Values read at the watches of the last span, oldest first.
class RecentSamples {
public:
    struct Sample {
        RateTime at;
        double value;
    };

    explicit RecentSamples(milliseconds span) : span_(span) {}

    void Add(RateTime now, double value)
    {
        samples_.push_back({now, value});
        while (!samples_.empty() && now - samples_.front().at >= span_)
            samples_.pop_front();
    }
    bool Empty() const { return samples_.empty(); }
    double Newest() const { return samples_.back().value; }
    // The least (the most) of them and bound, which is returned when there
    // are none.
    double LeastWith(double bound) const
    {
        for (const Sample& sample : samples_)
            bound = std::min(bound, sample.value);
        return bound;
    }
    double MostWith(double bound) const
    {
        for (const Sample& sample : samples_)
            bound = std::max(bound, sample.value);
        return bound;
    }
    std::deque<Sample>::const_iterator begin() const { return samples_.begin(); }
    std::deque<Sample>::const_iterator end() const { return samples_.end(); }

private:
    milliseconds span_;
    std::deque<Sample> samples_;
};

}  // namespace velqo::rtcsdk
