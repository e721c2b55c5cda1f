/*
 * Simulates a two-member call over one shaped link in steps of 10 ms, with a real rate control
 * deciding for each member. A packet's fate is settled when it is sent: the way returns its
 * arrival time, or the clock's zero if it is lost, and it waits in the receiver's list until that
 * time. Delivered packets feed the watches and the reports, whose results go to the rate control,
 * and the decision that comes back sets what is sent on later ticks. Sound, video, reports and
 * words share the same queues, so each delays the others. Randomness comes from one seeded
 * generator, which makes runs repeatable.
 */
#include "tests/platform/rate/link_model.h"

#include "platform/rtcsdk/audio_rtp.h"

#include <algorithm>

namespace velqo::test {

using namespace std::chrono_literals;
using rtcsdk::RateTime;

namespace {

constexpr auto kTick = 10ms;
// Turning sent bytes into a rate relies on this being half a second: the factor 2 in Update and
// Hear must change along with it.
constexpr auto kUpdateEvery = 500ms;
// The receivers' own reports, on a narrow or calm way.
constexpr auto kReportEvery = 1000ms;
constexpr auto kWatchEvery = std::chrono::milliseconds(rtcsdk::VideoRateController::kInboundWatchMs);
constexpr int kFramesPerSecond = 15;
// Payload only; the header comes on top, so a full packet takes 1250 bytes of the way.
constexpr int kPacketBytes = 1200;
constexpr int kHeaderBytes = 50;  // IP, UDP, SRTP and RTP
constexpr int kReportBytes = 120;
// Sound later than this past the way's own delay missed its turn to play.
constexpr double kPlayedWithinS = 0.2;
// Just after a stop the engine judges nothing for this long (what waited
// in the sockets comes at once).
constexpr auto kJudgedAfterStill = 3s;

double Seconds(std::chrono::nanoseconds span)
{
    return std::chrono::duration<double>(span).count();
}

}  // namespace

// The backlog is kept as the time at which the way falls idle, not as a list of packets; a time
// already past means an empty queue.
std::chrono::nanoseconds ModelWay::Queue(RateTime now) const
{
    return free_at_ > now ? free_at_ - now : std::chrono::nanoseconds(0);
}

RateTime ModelWay::Send(int bytes, RateTime now, std::mt19937& random)
{
    // Random loss comes before the queue, so a packet lost here takes no room in it. A way without
    // loss draws no random number.
    if (shape_.loss > 0 && std::uniform_real_distribution<double>(0, 1)(random) < shape_.loss)
        return {};
    RateTime leaves = now;
    if (shape_.rate_bps > 0) {
        const auto queued = Queue(now);
        // The waiting time is turned back into bytes: 80 ms at 400000 bit/s is 4000 bytes. A
        // packet that would push this past queue_bytes is dropped and leaves the backlog as it
        // was.
        if (Seconds(queued) * shape_.rate_bps / 8 + bytes > shape_.queue_bytes)
            return {};
        // The product needs 64 bits: 1250 bytes come to 10^13 before the division. At 400000 bit/s
        // they take 25 ms.
        const auto serial = std::chrono::nanoseconds(int64_t{bytes} * 8 * 1000000000 / shape_.rate_bps);
        // Starting no earlier than now keeps an idle way from saving up time and sending a later
        // burst faster than its rate.
        leaves = std::max(now, free_at_) + serial;
        free_at_ = leaves;
    }
    return leaves + shape_.base_delay;
}

LinkModel::LinkModel() = default;

void LinkModel::Shape(const WayShape& shape)
{
    // The backlog survives a new shape. Being held as time, it still drains at the same moment,
    // but counts as more or fewer bytes under the new rate.
    up_.Shape(shape);
    down_.Shape(shape);
}

void LinkModel::ChangeAddress(std::chrono::milliseconds gap, std::chrono::milliseconds base_delay)
{
    // The flag drops video, sound and words as well as reports until the gap ends. What was sent
    // before it still arrives.
    reports_lost_ = true;
    reports_back_at_ = now_ + gap;
    // Each way's own shape is copied first, so differing rates, losses and queue sizes are kept
    // and just the delay is replaced.
    WayShape up = up_.Shape(), down = down_.Shape();
    up.base_delay = down.base_delay = base_delay;
    up_.Shape(up);
    down_.Shape(down);
}

// What was on the way over the stop comes at once and says nothing of the
// way; the engine leaves it unjudged a moment.
void LinkModel::Sleep(std::chrono::milliseconds span)
{
    // The clock jumps without ticks, so the periodic counters stand still and the stop does not
    // count in the paused share.
    now_ += span;
    for (Member& m : members_) {
        m.coming.clear();
        m.arrived.clear();
        m.reports.clear();
        m.words.clear();
        m.fresh = false;
        m.sent_bytes = m.received_bytes = 0;
        m.lost = m.packets = 0;
    }
    still_until_ = now_ + kJudgedAfterStill;
}

void LinkModel::RunFor(std::chrono::milliseconds span)
{
    // A span that is no multiple of the tick is rounded up: 25 ms runs three ticks.
    const RateTime end = now_ + span;
    while (now_ < end) {
        now_ += kTick;
        Tick();
    }
}

void LinkModel::Tick()
{
    if (reports_lost_ && now_ >= reports_back_at_)
        reports_lost_ = false;
    since_update_ += kTick;
    since_report_ += kTick;
    since_watch_ += kTick;
    since_sound_ += kTick;
    for (int member = 0; member < 2; ++member) {
        SendVideo(member);
        Deliver(member);
        Hear(member);
    }
    // The counters are set to zero, not lowered by the period, so a period between two ticks
    // stretches to the next: 25 ms would become 30 ms.
    const auto sound_every = std::chrono::milliseconds(rtcsdk::audio_rtp::kFrameMs);
    if (since_sound_ >= sound_every) {
        since_sound_ = 0ms;
        for (int member = 0; member < 2; ++member)
            SendSound(member);
    }
    // After a sleep, packets and reports keep flowing while watches and updates are skipped. Their
    // counters still restart, so skipped turns are not made up for later.
    const bool judged = now_ >= still_until_;
    if (since_watch_ >= kWatchEvery) {
        since_watch_ = 0ms;
        if (judged)
            for (int member = 0; member < 2; ++member)
                Watch(member);
    }
    // Deliver has already run in this tick, so a report sent here is read on a later tick at the
    // earliest, and the update below works with an older one.
    if (since_report_ >= kReportEvery) {
        since_report_ = 0ms;
        for (int member = 0; member < 2; ++member)
            SendReport(member);
    }
    if (since_update_ >= kUpdateEvery) {
        since_update_ = 0ms;
        if (judged)
            for (int member = 0; member < 2; ++member)
                Update(member);
    }
    ++ticks_;
    if (members_[0].decision.Paused())
        ++paused_ticks_;
}

void LinkModel::SendVideo(int member)
{
    Member& m = members_[member];
    // Leaving before the credit grows means that a long pause saves up no frames to burst out when
    // the video resumes.
    if (m.decision.Paused())
        return;
    // Each tick adds 0.15 of a frame. From zero, the seventh reaches 1.05 and sends one; the 0.05
    // left over keeps the average at 15 a second.
    m.frame_credit += static_cast<double>(kFramesPerSecond) * Seconds(kTick);
    if (m.frame_credit < 1)
        return;
    m.frame_credit -= 1;
    // At 400000 bit/s a frame has 3333 bytes and goes as 1200, 1200 and 933, each with 50 bytes of
    // header, so the way carries somewhat more than the target.
    int bytes = m.decision.target_bps / 8 / kFramesPerSecond;
    ModelWay& way = WayTo(1 - member);
    while (bytes > 0) {
        const int size = std::min(bytes, kPacketBytes) + kHeaderBytes;
        bytes -= kPacketBytes;
        m.sent_bytes += size;
        // A lost packet is queued too, with arrival zero, since the receiver counts its losses
        // from this list. It also counts as sent.
        const RateTime at = reports_lost_ ? RateTime{} : way.Send(size, now_, random_);
        members_[1 - member].coming.push_back({at, now_, size, false});
    }
}

void LinkModel::SendSound(int member)
{
    // Sound has no check for a pause: it goes on while the video is stopped. Bits per second times
    // milliseconds over 8000 gives bytes, so 32000 bit/s over 20 ms would be 80.
    const int bps = members_[member].decision.sound_bps;
    const int size = bps * rtcsdk::audio_rtp::kFrameMs / 8000 + kHeaderBytes;
    const RateTime at = reports_lost_ ? RateTime{} : WayTo(1 - member).Send(size, now_, random_);
    members_[1 - member].coming.push_back({at, now_, size, true});
}

// What reached member: the way keeps order, so what is lost (arrives at
// the clock's zero) is known once a later packet came.
void LinkModel::Deliver(int member)
{
    Member& m = members_[member];
    const auto base = WayTo(member).Shape().base_delay;
    while (!m.coming.empty() && (m.coming.front().at == RateTime{} || m.coming.front().at <= now_)) {
        const Arrival a = m.coming.front();
        m.coming.pop_front();
        const bool lost = a.at == RateTime{};
        // The delay beyond the base is the time spent queued and being sent, which is what all
        // queue figures here mean.
        const double extra = lost ? 0 : std::max(0.0, Seconds(a.at - a.sent - base));
        if (a.sound) {
            // Sound is counted under its sender, and a lost piece counts against the share in
            // time.
            const int from = 1 - member;
            ++sounds_[from];
            if (!lost && extra <= kPlayedWithinS)
                ++sounds_in_time_[from];
            if (!lost) {
                sound_delays_.push_back(extra);
                m.sound_queue_s = extra;
                m.sound_sent = a.sent;
            }
        } else {
            ++m.packets;
            if (lost)
                ++m.lost;
            else {
                m.received_bytes += a.bytes;
                m.video_queue_s = extra;
                m.video_sent = a.sent;
            }
        }
        if (!lost)
            m.arrived.push_back(a);
    }
    m.arrived.erase(std::remove_if(m.arrived.begin(), m.arrived.end(),
                                   [&](const Arrival& a) { return now_ - a.at > 1s; }),
                    m.arrived.end());
    // A lost report has arrival zero, so it passes this test at the front and is discarded below.
    // If several arrive together, the last one wins.
    while (!m.reports.empty() && m.reports.front().arrives <= now_) {
        const OnTheWay r = m.reports.front();
        m.reports.pop_front();
        if (r.arrives == RateTime{})
            continue;
        m.latest = r.report;
        // The span runs from the departure of the newest packet the report covers, so it includes
        // how long the receiver held that packet before reporting.
        m.latest.round_trip_s = Seconds(now_ - r.covers);
        m.fresh = m.heard = true;
    }
}

// Member, as receiver, reports on the other's video (or its sound, what
// came of it) back over the way to the other.
void LinkModel::SendReport(int member)
{
    Member& m = members_[member];
    Member& sender = members_[1 - member];
    rtcsdk::RateReport report;
    report.reported = true;
    const int total = m.packets;
    // packets counts lost ones too, so 5 lost among 100 gives 0.05; an interval without video
    // reports no loss instead of dividing by zero.
    report.fraction_lost = total > 0 ? static_cast<double>(m.lost) / total : 0;
    int64_t sound_bytes = 0;
    for (const Arrival& a : m.arrived)
        if (a.sound && now_ - a.at <= kReportEvery)
            sound_bytes += a.bytes;
    // Paused, the other reads our word on its sound.
    const bool paused = sender.decision.Paused();
    const double seconds = Seconds(kReportEvery);
    report.received_bps = static_cast<int64_t>((paused ? sound_bytes : m.received_bytes) * 8 / seconds);
    report.queue_delay_s = paused ? m.sound_queue_s : m.video_queue_s;
    const RateTime newest = paused ? m.sound_sent : m.video_sent;
    // Cleared even if the report itself is then lost, so what that interval showed is not repeated
    // in the next one.
    m.lost = m.packets = 0;
    m.received_bytes = 0;
    const RateTime arrives = reports_lost_ ? RateTime{} : WayTo(1 - member).Send(kReportBytes, now_, random_);
    // The round trip spans the newest packet's way here and the report's back.
    sender.reports.push_back({arrives, report, newest == RateTime{} ? now_ : newest});
}

void LinkModel::Update(int member)
{
    Member& m = members_[member];
    // Between the receiver's own reports the links' statistics still
    // report, with nothing new: the round trip is the last one's.
    rtcsdk::RateReport report;
    report.reported = m.heard;
    report.round_trip_unchanged = true;
    if (m.fresh)
        report = m.latest;
    // The copy above replaces the whole report, so sent_bps has to be filled in after it. Clearing
    // fresh keeps the same report from being used as new twice.
    m.fresh = false;
    report.sent_bps = m.sent_bytes * 8 * 2;
    m.sent_bytes = 0;
    m.decision = m.control.Update(report, now_);
}

void LinkModel::Watch(int member)
{
    Member& m = members_[member];
    const auto base = WayTo(member).Shape().base_delay;
    rtcsdk::InboundMoment moment;
    RateTime newest_sound{}, newest_picture{};
    int64_t picture_bytes = 0, recent_bytes = 0;
    for (const Arrival& a : m.arrived) {
        const double extra = std::max(0.0, Seconds(a.at - a.sent - base));
        if (a.sound) {
            // queue_s is the worst over the last 100 ms, while newest_queue_s follows the last
            // arrival; with equal arrival times the later in order wins.
            if (now_ - a.at <= 100ms)
                moment.queue_s = std::max(moment.queue_s, extra);
            if (a.at >= newest_sound) {
                newest_sound = a.at;
                moment.newest_queue_s = extra;
            }
            continue;
        }
        if (now_ - a.at <= 300ms)
            picture_bytes += a.bytes;
        if (now_ - a.at <= 100ms)
            recent_bytes += a.bytes;
        if (a.at >= newest_picture) {
            newest_picture = a.at;
            moment.picture_queue_s = extra;
        }
    }
    if (newest_sound != RateTime{}) {
        moment.silent_s = Seconds(now_ - newest_sound);
        // The next piece is due one frame length after the newest, so silence counts as overdue
        // beyond that. After more than 100 ms the newest queue is stale and becomes -1.
        moment.overdue_s = std::max(0.0, moment.silent_s - rtcsdk::audio_rtp::kFrameMs / 1000.0);
        if (moment.silent_s > 0.1)
            moment.newest_queue_s = -1;
    }
    if (newest_picture != RateTime{})
        moment.picture_silent_s = Seconds(now_ - newest_picture);
    // Bytes of 300 ms scaled to a second: 15000 give 400000 bit/s. The recent rate scales 100 ms
    // by ten, so it shows a drop sooner but jumps more with single frames.
    moment.picture_bps = picture_bytes * 8 * 10 / 3;
    moment.picture_recent_bps = recent_bytes * 8 * 10;
    m.decision = m.control.WatchInbound(moment, now_);
    Tell(member, moment);
}

// As the engine tells a member of a queue on what it sends us: once an
// update while it stands, at once when it grew steeply or we paused on it.
void LinkModel::Tell(int member, const rtcsdk::InboundMoment& moment)
{
    Member& m = members_[member];
    const rtcsdk::VideoRateController::Decision& decision = m.decision;
    if (decision.tell != rtcsdk::VideoRateController::Tell::kQueue)
        return;
    // told_at starts at the clock's zero and the clock at one hour, so the first word is not held
    // back.
    if (now_ - m.told_at < kUpdateEvery && !decision.inbound_grew && !decision.sign && !decision.paused)
        return;
    m.told_at = now_;
    rtcsdk::VideoRateController::ToldWay word;
    word.queue_s = std::max(moment.queue_s, moment.newest_queue_s);
    word.steep = decision.steep;
    word.sign = decision.sign;
    word.paused = decision.paused;
    // The word queues like any packet. A lost one has still set told_at, so a word that is not
    // urgent waits out the full half second before it is tried again.
    const RateTime arrives = reports_lost_ ? RateTime{} : WayTo(1 - member).Send(kReportBytes, now_, random_);
    if (arrives != RateTime{})
        members_[1 - member].words.push_back({arrives, word});
}

// A member's word: what it pauses is paused at once; a queue that stands
// updates the rate now, with the word's queue as the report.
void LinkModel::Hear(int member)
{
    Member& m = members_[member];
    while (!m.words.empty() && m.words.front().first <= now_) {
        const rtcsdk::VideoRateController::ToldWay word = m.words.front().second;
        m.words.pop_front();
        // Words that arrive while nothing is judged are dropped, not kept for later.
        if (now_ < still_until_)
            continue;
        m.decision = m.control.Told(word, now_);
        if (m.decision.change != rtcsdk::VideoRateController::Change::kUpdateNow)
            continue;
        rtcsdk::RateReport report;
        report.reported = true;
        report.queue_delay_s = word.queue_s;
        // sent_bytes is not cleared here, because the next regular update still needs the count of
        // its whole interval. A fresh report also stays waiting for it.
        report.sent_bps = m.sent_bytes * 8 * 2;
        m.decision = m.control.Update(report, now_);
    }
}

LinkModel::Figures LinkModel::Take()
{
    Figures figures;
    // Starting from 1 leaves a perfect share if no sound was sent. Otherwise the worse sender
    // counts: 98 and 90 of 100 give 0.9.
    figures.sound_in_time = 1;
    for (int member = 0; member < 2; ++member)
        if (sounds_[member] > 0)
            figures.sound_in_time = std::min(figures.sound_in_time,
                                             static_cast<double>(sounds_in_time_[member]) / sounds_[member]);
    figures.paused_share = ticks_ > 0 ? static_cast<double>(paused_ticks_) / ticks_ : 0;
    for (int member = 0; member < 2; ++member)
        figures.target_bps[member] = members_[member].decision.target_bps;
    if (!sound_delays_.empty()) {
        std::sort(sound_delays_.begin(), sound_delays_.end());
        // With 200 delays this is index 190 of the sorted list; the index stays below the size for
        // any list that is not empty. Lost sound has no delay and is absent here.
        figures.sound_delay_p95_s = sound_delays_[sound_delays_.size() * 95 / 100];
    }
    // The figures alone start anew; queues, rate controls and the clock run on, so successive
    // calls split one continuous run into stretches.
    sounds_[0] = sounds_[1] = sounds_in_time_[0] = sounds_in_time_[1] = 0;
    sound_delays_.clear();
    ticks_ = paused_ticks_ = 0;
    return figures;
}

}  // namespace velqo::test
