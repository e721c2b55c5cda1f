#include "platform/rtcsdk/rate/report_queue.h"

#include <algorithm>

namespace velqo::rtcsdk {

void ReportQueue::WatchedWayIn(double queue_s)
{
    if (queue_s >= 0)
        way_in_s_ = way_in_s_ < 0 ? queue_s : std::min(way_in_s_, queue_s);
}

RateReport ReportQueue::Ours(const RateReport& given, bool round_trip_ours)
{
    RateReport report = given;
    if (report.round_trip_s > 0 &&
        (shortest_round_trip_s_ <= 0 || report.round_trip_s < shortest_round_trip_s_))
        shortest_round_trip_s_ = report.round_trip_s;
    // A report read now came in since the last update, through the queue
    // the member's sound came in through meanwhile: a round trip grown by
    // as much is the way back's (the member's try to come back fills it).
    const double way_in_s = std::max(way_in_s_, 0.0);
    way_in_s_ = -1;
    if (report.round_trip_s > 0 && way_in_s > 0)
        report.round_trip_s = std::max(report.round_trip_s - way_in_s, shortest_round_trip_s_);
    if (!round_trip_ours)
        report.round_trip_s = 0;
    return report;
}

double ReportQueue::QueueSeconds(const RateReport& report) const
{
    const double round_trip = report.round_trip_s > 0 ? report.round_trip_s - shortest_round_trip_s_ : 0;
    return std::max(report.queue_delay_s, round_trip / 2);
}

// Steep only as a measure against a measure: a round trip unknown a moment
// ago tells of no growth; one not measured anew since is still the last.
ReportQueue::Reading ReportQueue::Read(const RateReport& report)
{
    Reading reading;
    reading.queue_s = QueueSeconds(report);
    reading.one_way = report.queue_delay_s > kOneWayQueueingS;
    reading.queueing = reading.one_way ||
                       (report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + kQueueingS);
    reading.long_queue =
        report.queue_delay_s > kLongQueueS ||
        (report.round_trip_s > 0 && report.round_trip_s > shortest_round_trip_s_ + 2 * kLongQueueS);
    reading.lost = reading.queue_s > kLostQueueS;
    const bool measured = report.round_trip_s > 0 || report.queue_delay_s > 0 || report.received_bps > 0;
    if (!measured && report.round_trip_unchanged)
        return reading;
    reading.steep = measured && last_queue_s_ >= 0 && reading.queue_s > last_queue_s_ + kSteepRiseS;
    last_queue_s_ = measured ? reading.queue_s : -1;
    return reading;
}

}  // namespace velqo::rtcsdk
