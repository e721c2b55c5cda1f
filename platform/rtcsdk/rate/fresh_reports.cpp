/*
 * Folds the members' reports into one worst case for rate control, counting each peer report and
 * round trip only once. The maps remember per member and kind what was used last, so calling Worst
 * consumes what is new.
 */
#include "platform/rtcsdk/rate/fresh_reports.h"

#include <algorithm>

namespace velqo::rtcsdk {

RateReport FreshReports::Worst(const std::string& kind, const std::map<uint32_t, SendReport>& reports,
                               double since_still_s)
{
    RateReport worst;
    bool unchanged = false;
    for (const auto& [uid, report] : reports) {
        if (!report.reported)
            continue;
        // A first lookup creates the clock's epoch, so a member's first dated report counts as
        // fresh.
        auto& used = peer_reports_used_[{uid, kind}];
        const bool fresh = report.peer_report_at > used;
        used = std::max(used, report.peer_report_at);
        worst.reported = true;
        auto& mark = round_trips_used_[{uid, kind}];
        const bool new_round_trip = report.round_trip_mark != mark;
        mark = report.round_trip_mark;
        if (!new_round_trip)
            unchanged = unchanged || report.round_trip_s > 0;
        else if (report.round_trip_s < since_still_s)
            worst.round_trip_s = std::max(worst.round_trip_s, report.round_trip_s);
        if (!fresh)
            continue;
        // The peer's own count, after what retransmission mended and over
        // a longer span than webrtcbin's reports of a moment.
        worst.fraction_lost = std::max(worst.fraction_lost, report.peer_fraction_lost);
        worst.queue_delay_s = std::max(worst.queue_delay_s, report.queue_delay_s);
        // Zero means no rate is known; of 800 and 500 kbit/s, 500 is kept.
        if (report.received_bps > 0 && (worst.received_bps == 0 || report.received_bps < worst.received_bps))
            worst.received_bps = report.received_bps;
    }
    // Set only when a known round trip was repeated and no new one was taken.
    worst.round_trip_unchanged = unchanged && worst.round_trip_s <= 0;
    return worst;
}

void FreshReports::Forget()
{
    peer_reports_used_.clear();
    round_trips_used_.clear();
}

}  // namespace velqo::rtcsdk
