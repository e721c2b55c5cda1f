// The engine's media over links to the others (webrtcbin, ICE through
// address translation, DTLS-SRTP): one link per member carries both
// channels, and the offers, answers and candidates go through the call's
// pair messages. Under the engine's lock unless said otherwise.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/feedback_pace.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/sigsdk/way_tuning.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace velqo::rtcsdk {

namespace {

// What came in a member's sound or picture within this much of the path's
// best came in time: no queue stood on the way.
constexpr int kInTimeMs = static_cast<int>(WayQueue::kQueuedS * 1000);

// Counts closer together than this (seconds) make no rate: they wait for
// a later one.
constexpr double kShortestSpan = 0.4;

// A rate update this much later than due: the process stood still.
constexpr auto kStillAfter = std::chrono::seconds(2);
// What the way's reports and the sound say just after a stop is of the
// stop: the peers' reports sent meanwhile come at once, and so does sound
// that waited in the socket. A round of reports later they are of the way
// again (the round trips are sorted out on their own, see FreshReports).
constexpr auto kJudgedAfterStill = std::chrono::seconds(3);

// Within kJudgedAfterStill of the process's last stop (none: never).
bool JustAfterStop(std::chrono::steady_clock::time_point stood_still_at)
{
    return stood_still_at != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() < stood_still_at + kJudgedAfterStill;
}

// Nanoseconds on a clock that counts a machine's sleep (the steady clock
// stands still through it).
int64_t BootNs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void ApplySoundRate(MicrophoneMonitor& monitor, const VideoRateController::Decision& rate)
{
    monitor.SetBitrate(rate.sound_bps, rate.sound_frame_ms);
}

// The decision's state in the log: paused, or the step it sends at.
std::string TargetLine(const VideoRateController::Decision& rate)
{
    return "video target " + std::to_string(rate.target_bps) + " b/s" +
           (rate.Paused() ? " paused"
                          : ", size /" + std::to_string(rate.step.size_divisor) + ", frame rate /" +
                                std::to_string(rate.step.rate_divisor));
}

// What came a moment ago of the sound that queues most and of the
// picture of its sender (uid 0: of whoever sent the most; no sound came,
// the way holds it up altogether).
InboundMoment InboundOf(const RtpReception::Moment& sound,
                        const std::map<uint32_t, RtpReception::Moment>& pictures, uint32_t uid)
{
    auto seconds = [](int ms) { return ms < 0 ? -1.0 : ms / 1000.0; };
    InboundMoment moment;
    moment.queue_s = seconds(sound.queue_ms);
    moment.newest_queue_s = seconds(sound.newest_queue_ms);
    moment.overdue_s = sound.overdue_ms / 1000.0;
    moment.silent_s = seconds(sound.silent_ms);
    for (const auto& [member, picture] : pictures) {
        if (uid != 0 && member != uid)
            continue;
        moment.picture_bps = std::max(moment.picture_bps, picture.bits_per_second);
        moment.picture_recent_bps = std::max(moment.picture_recent_bps, picture.recent_bits_per_second);
        moment.picture_queue_s = std::max(moment.picture_queue_s, seconds(picture.newest_queue_ms));
        if (picture.silent_ms >= 0 &&
            (moment.picture_silent_s < 0 || seconds(picture.silent_ms) < moment.picture_silent_s))
            moment.picture_silent_s = seconds(picture.silent_ms);
    }
    return moment;
}

}  // namespace

int EngineCore::SetRelayCredentials(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(QStringLiteral("username")).isString() ||
        !object.value(QStringLiteral("password")).isString())
        return kRtcInvalidArgument;
    RelayCredentials credentials{object.value(QStringLiteral("username")).toString().toStdString(),
                                 object.value(QStringLiteral("password")).toString().toStdString()};
    // Neither these nor the last admission's: a relay would refuse both.
    relay_credentials_ = {};
    if (credentials.ExpiredAt(QDateTime::currentSecsSinceEpoch())) {
        Log("relay credentials refused: expired at " + std::to_string(credentials.Expiry()));
        return kRtcInvalidArgument;
    }
    relay_credentials_ = std::move(credentials);
    return kRtcOk;
}

std::vector<std::string> EngineCore::RelaysWithCredentials()
{
    if (!relay_credentials_.ExpiredAt(QDateTime::currentSecsSinceEpoch()))
        return relay_credentials_.Apply(context_.turn_servers);
    const std::string message =
        "relay credentials expired at " + std::to_string(relay_credentials_.Expiry()) + ": no relay";
    Log(message);
    Emit([message](IRtcEngineEventHandler& h) { h.OnWarning(kRtcWarningRelayRefused, message.c_str()); });
    return {};
}

void EngineCore::RelayMissing(uint32_t uid)
{
    const std::string message = "no relay address for the link to " + std::to_string(uid) +
                                ": the relay refused the credentials or did not answer";
    Log(message);
    Emit([message](IRtcEngineEventHandler& h) { h.OnWarning(kRtcWarningRelayRefused, message.c_str()); });
    std::shared_ptr<PeerLinks> links;
    {
        Lock lock(mutex_);
        links = links_;
    }
    if (links && links->DropRelays(uid))
        Log("the link to " + std::to_string(uid) + " starts again without the relay");
}

void EngineCore::OpenLinks()
{
    IceServers servers;
    servers.stun = context_.stun_server;
    servers.turn = RelaysWithCredentials();
    servers.relay_only = context_.relay_only;
    audio_ = std::make_shared<MediaChannel>(audio_rtp::kClockRate, &audio_rtp::PacketSamples);
    video_ = std::make_shared<MediaChannel>(video_rtp::kClockRate);
    std::weak_ptr<EngineCore> self = weak_from_this();
    // The link's threads never take the engine's lock: the links stop under it.
    auto send = [self](uint32_t uid, const std::string& message) {
        PostFrom(self, [uid, message](EngineCore& core) {
            if (core.call_)
                core.call_->SendPair(uid, message);
        });
    };
    auto sink = [audio = audio_, video = video_](uint32_t uid, const std::string& kind, const uint8_t* data,
                                                 size_t size, MediaChannel::Clock::time_point timed_at) {
        (kind == "audio" ? audio : video)->Deliver(uid, data, size, timed_at);
    };
    // A peer that lost part of our picture asks for a key frame.
    auto key_frame = [self] {
        PostFrom(self, [](EngineCore& core) {
            Lock lock(core.mutex_);
            core.camera_.RequestKeyFrame();
        });
    };
    auto relay_missing = [self](uint32_t uid) {
        PostFrom(self, [uid](EngineCore& core) { core.RelayMissing(uid); });
    };
    links_ = std::make_shared<PeerLinks>(uid_, servers, send, sink, key_frame, relay_missing);
    rate_ = VideoRateController(video_rtp::kBitrate);
    rate_now_ = rate_.Standing();
    overshoot_ = EncoderOvershoot();
    way_queue_.Forget();
    inbound_queue_.Forget();
    processor_wait_.Forget();
    video_handed_->store(0);
    video_measured_bytes_ = 0;
    video_sent_bps_ = 0;
    rate_measured_at_ = std::chrono::steady_clock::now();
    rate_update_boot_ns_ = 0;
    stood_still_at_ = {};
    fresh_reports_.Forget();
    ApplyVideoStep();
    audio_->UseLinks(
        [links = links_](const uint8_t* data, size_t size) { links->Send("audio", data, size); });
    video_->UseLinks([links = links_, handed = video_handed_](const uint8_t* data, size_t size) {
        handed->fetch_add(size, std::memory_order_relaxed);
        links->Send("video", data, size);
    });
    Log("media over links" + std::string(servers.relay_only ? ", relayed only" : ""));
}

// Present in the call: a link, and a receiver in each channel.
void EngineCore::UpdateMemberLink(uint32_t uid)
{
    if (!links_->Has(uid)) {
        std::string error;
        if (!links_->Open(uid, &error)) {
            Log("no media link to " + std::to_string(uid) + ": " + error);
            return;
        }
    }
    if (audio_ && !audio_->HasMember(uid))
        audio_->SetMember(uid, MediaEndpoint{}, MakeAudioReceiver(uid));
    if (video_ && !video_->HasMember(uid))
        video_->SetMember(uid, MediaEndpoint{}, MakeVideoReceiver(uid));
    ApplyVideoVisibility();
}

// On the event loop.
void EngineCore::PairMessage(uint32_t uid, const std::string& payload)
{
    std::shared_ptr<PeerLinks> links;
    {
        Lock lock(mutex_);
        links = links_;
    }
    if (!links)
        return;
    const std::optional<PeerLinks::Reception> word = links->Receive(uid, payload);
    if (!word)
        return;
    Lock lock(mutex_);
    if (links == links_)
        QueueTold(uid, *word);
}

// A peer told of a queue on our way to it: the rate follows at once, not
// with the next update up to half a second later, while the queue still
// grows and the strokes and chat behind it wait (VideoRateController::Told).
void EngineCore::QueueTold(uint32_t uid, const PeerLinks::Reception& word)
{
    if (shut_down_ || !in_call_ || !word.at_once)
        return;
    if (word.sign || word.paused)
        ScheduleAnswer(uid);
    // The member sees our way queue: the broker links resend after longer
    // waits and the link's control packets hold back, as for a queue on
    // what comes in. Not on a sign alone: sound merely lost on a lossy
    // line signs too, and there the broker links' resends must not wait
    // twice as long each time.
    if (word.steep || word.queue_delay_s >= WayQueue::kQueuedS) {
        way_queue_.Measured(std::max(word.queue_delay_s, WayQueue::kQueuedS),
                            std::chrono::steady_clock::now());
        TellWayQueued();
        links_->NoteQueue(uid);
    }
    const int target = rate_now_.target_bps;
    using Change = VideoRateController::Change;
    rate_now_ = rate_.Told(
        {word.queue_delay_s, word.steep, word.sign, word.sign_taken_back, word.way_clear, word.paused},
        std::chrono::steady_clock::now());
    const Change change = rate_now_.change;
    if (change == Change::kNone)
        return;
    const std::string told = std::to_string(uid) + " told of a queue of " +
                             std::to_string(static_cast<int>(word.queue_delay_s * 1000)) + " ms";
    if (change == Change::kUpdateNow) {
        Log(told + (word.steep ? ", grown steeply just after our step up: the rate follows at once"
                               : ": the rate follows at once"));
        links_->RefreshReports();
        AdaptVideoRate();
    } else {
        ApplyVideoStep();
        ApplySoundRate(monitor_, rate_now_);
        if (change == Change::kTakenBack) {
            Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (" +
                std::to_string(uid) + " took its sign back)");
        } else if (change == Change::kWayClear) {
            SendSignWord(rate_now_.tell);
            Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (" +
                std::to_string(uid) + " has our sound in time: " + rate_now_.why + ")");
        } else {
            Log("video target " + std::to_string(rate_now_.target_bps) + " b/s paused (" + told +
                (word.steep ? ", grown steeply)" : ", on its sign)"));
        }
    }
    PaceWatches(quality_generation_, rate_now_.target_bps < target || rate_now_.Paused());
}

// A round trip longer than the time since this process stood still was
// timed across the stop: its control packet left before it.
double EngineCore::SinceStill() const
{
    return stood_still_at_ == std::chrono::steady_clock::time_point{}
               ? HUGE_VAL
               : std::chrono::duration<double>(std::chrono::steady_clock::now() - stood_still_at_).count();
}

// The worst of the peers' reports on our video drives the encoder's target
// (one encoder sends to all of them); while the video pauses, those on our
// sound say whether the way has room again.
void EngineCore::AdaptVideoRate()
{
    // The links' latest receiver reports, read just now.
    RateReport worst = fresh_reports_.Worst("video", links_->Reports("video"), SinceStill());
    const RateReport sound = fresh_reports_.Worst("audio", links_->Reports("audio"), SinceStill());
    if (JustAfterStop(stood_still_at_)) {
        MeasureVideoSent();
        return;
    }
    // Both kinds take one way: the sound's round trip stands for the
    // video's when that has none (none of its reports came through the
    // queue yet, or it just came back). It tells of a queue, not of what
    // arrived: alone, it never raises the target.
    worst.round_trip_s = std::max(worst.round_trip_s, sound.round_trip_s);
    worst.round_trip_unchanged =
        worst.round_trip_s <= 0 && (worst.round_trip_unchanged || sound.round_trip_unchanged);
    worst.reported = worst.reported || sound.reported;
    if (rate_now_.Paused())
        worst = sound;
    // The sound's redundancy follows what the peers lose of it.
    if (sound.received_bps > 0)
        monitor_.SetExpectedLoss(static_cast<int>(std::ceil(sound.fraction_lost * 100)));
    MeasureVideoSent();
    worst.sent_bps = video_sent_bps_;
    overshoot_.Sent(rate_now_.Paused() ? 0 : video_sent_bps_);
    way_queue_.Measured(std::max(worst.queue_delay_s, sound.queue_delay_s), std::chrono::steady_clock::now());
    TellWayQueued();
    rate_now_ = rate_.Update(worst, std::chrono::steady_clock::now());
    ApplyVideoStep();
    ApplySoundRate(monitor_, rate_now_);
    if (rate_now_.change != VideoRateController::Change::kNone)
        Log(TargetLine(rate_now_) + " (lost " + std::to_string(static_cast<int>(worst.fraction_lost * 100)) +
            " %, queued " + std::to_string(static_cast<int>(worst.queue_delay_s * 1000)) +
            " ms, round trip " + std::to_string(static_cast<int>(worst.round_trip_s * 1000)) +
            " ms, received " + std::to_string(worst.received_bps) + " b/s, sent " +
            std::to_string(worst.sent_bps) + " b/s): " + rate_now_.why);
}

// Between updates, a queue on what comes in may pause our video before any
// report on it could come back, and its sender hears of it at once, not
// with the next report seconds later.
void EngineCore::WatchInbound()
{
    if (!links_ || !audio_ || !video_ || JustAfterStop(stood_still_at_))
        return;
    // Read late, what came a moment ago looks queued.
    if (processor_wait_.Waited(std::chrono::steady_clock::now()))
        return;
    uint32_t queued_uid = 0;
    const RtpReception::Moment sound = QueuedSound(&queued_uid);
    const InboundMoment moment = InboundOf(sound, video_->Moments(), queued_uid);
    const int queued_ms = std::max(sound.queue_ms, sound.newest_queue_ms);
    const auto now = std::chrono::steady_clock::now();
    way_queue_.Measured(queued_ms / 1000.0, now);
    inbound_queue_.Measured(queued_ms / 1000.0, now);
    TellWayQueued();
    const int64_t picture_bps = moment.picture_bps;
    rate_now_ = rate_.WatchInbound(moment, now);
    using Change = VideoRateController::Change;
    const std::string seen = "the sound from " + std::to_string(queued_uid) + " queued " +
                             std::to_string(queued_ms) + " ms, overdue " + std::to_string(sound.overdue_ms) +
                             " ms, its picture at " + std::to_string(picture_bps) + " b/s, " +
                             std::to_string(moment.picture_recent_bps) + " b/s at last";
    if (rate_now_.change == Change::kResumed) {
        ApplyVideoStep();
        ApplySoundRate(monitor_, rate_now_);
        Log("video target " + std::to_string(rate_now_.target_bps) + " b/s again (the sound from " +
            std::to_string(queued_uid) + " came in time, its picture at " + std::to_string(picture_bps) +
            " b/s): " + rate_now_.why);
    } else if (rate_now_.change == Change::kSignStands) {
        Log(std::string(rate_now_.why) + " (" + seen + ")");
    }
    // Not the picture's: on a lossy line what is sent again comes late by
    // design, and a member told of a queue there cut a video the way had
    // room for.
    if (rate_now_.tell == VideoRateController::Tell::kQueue)
        TellQueue(queued_uid, queued_ms, rate_now_.steep, rate_now_.sign, rate_now_.paused);
    else
        SendSignWord(rate_now_.tell);
    if (rate_now_.change != Change::kPaused)
        return;
    ApplyVideoStep();
    ApplySoundRate(monitor_, rate_now_);
    Log("video target " + std::to_string(rate_now_.target_bps) + " b/s paused (" + seen +
        "): " + rate_now_.why);
}

// Once an update: the queue is the sender's to drain, and it hears of it
// as soon as it stands, not with the next report seconds later when it
// is long. What came through it a moment ago is not told: as the queue
// stands, the sender's picture thins out of it, and read as what the way
// carries, that paused a video for a minute on a way with room.
void EngineCore::TellQueue(uint32_t uid, int queued_ms, bool steep, bool sign, bool paused)
{
    if (!member_words_.Tell(uid, steep, sign, paused, std::chrono::steady_clock::now()))
        return;
    Log("told " + std::to_string(uid) + " of a queue of " + std::to_string(queued_ms) + " ms" +
        (steep  ? ", grown steeply"
         : sign ? ", on a sign"
                : ""));
    PeerLinks::Reception word{0.0, 0, queued_ms / 1000.0};
    word.at_once = true;
    word.steep = steep;
    word.sign = sign;
    word.paused = paused;
    for (const char* kind : {"audio", "video"})
        links_->SendReceiverReport(uid, kind, word);
}

// A member whose way in narrowed paused its own video on what it saw
// there, and told us so: where its sound comes here in time, and has for
// a while, its video had room all along, and it hears so. Not at once:
// its word may be the first of a way narrowed both ways, ours in filling
// a few tenths of a second later (so it did, and the member's video came
// back into it at its full rate).
void EngineCore::ScheduleAnswer(uint32_t uid)
{
    const bool picture_wide = PictureComesWide(uid);
    const uint64_t generation = quality_generation_;
    loop_.PostAfter(kAnswerAfter, [this, uid, generation, picture_wide] {
        Lock lock(mutex_);
        if (generation != quality_generation_ || shut_down_ || !in_call_)
            return;
        AnswerIfClear(uid, picture_wide);
    });
}

// The member's picture came in time a moment ago, at a rate the lowest
// step has room for.
bool EngineCore::PictureComesWide(uint32_t uid) const
{
    if (!video_)
        return false;
    const auto pictures = video_->Moments();
    const auto picture = pictures.find(uid);
    return picture != pictures.end() && picture->second.queue_ms >= 0 &&
           picture->second.queue_ms < kInTimeMs &&
           picture->second.bits_per_second >= VideoRateController::kRoomForLowestBps;
}

void EngineCore::AnswerIfClear(uint32_t uid, bool picture_wide)
{
    if (!audio_ || !links_ || inbound_queue_.Stands(std::chrono::steady_clock::now()))
        return;
    const auto moments = audio_->Moments();
    const auto it = moments.find(uid);
    if (it == moments.end())
        return;
    const RtpReception::Moment& sound = it->second;
    if (!sound.Settled() || sound.queue_ms < 0 || sound.queue_ms >= kInTimeMs || sound.newest_queue_ms < 0 ||
        sound.newest_queue_ms >= kInTimeMs || sound.overdue_ms > 0)
        return;
    Log("told " + std::to_string(uid) + " its way here is clear (its sound queued " +
        std::to_string(sound.queue_ms) + " ms)");
    PeerLinks::Reception word{0.0, 0, sound.queue_ms / 1000.0};
    word.at_once = word.way_clear = true;
    links_->SendReceiverReport(uid, "video", word);
    // Its picture too came in time and wide as it told us: the way in had
    // room while ours out queued. (Without it, a clear way in says only
    // that the member sent little.)
    if (picture_wide)
        rate_.OurWayAloneNarrowed();
}

// Our sign, told a member within its second, is taken back (so is the
// pause it made there), or kept: it proved a queue.
void EngineCore::SendSignWord(VideoRateController::Tell tell)
{
    if (tell == VideoRateController::Tell::kSignKept)
        member_words_.KeepSign();
    if (tell != VideoRateController::Tell::kSignTakenBack)
        return;
    const uint32_t uid = member_words_.TakeSignBack(std::chrono::steady_clock::now());
    if (uid == 0)
        return;
    Log("told " + std::to_string(uid) + " the sign is taken back");
    PeerLinks::Reception word;
    word.at_once = word.sign_taken_back = true;
    links_->SendReceiverReport(uid, "video", word);
}

RtpReception::Moment EngineCore::QueuedSound(uint32_t* queued_uid)
{
    RtpReception::Moment sound;
    *queued_uid = 0;
    if (!audio_)
        return sound;
    // None came a moment ago: the sound held up longest is the one.
    RtpReception::Moment held;
    uint32_t held_uid = 0;
    for (const auto& [uid, moment] : audio_->Moments()) {
        // Its loss is the queue's: the link's control packets hold back.
        if (moment.queue_ms > FeedbackPace::kQueuedS * 1000)
            links_->NoteQueue(uid);
        // A source just begun says nothing of the way yet.
        if (!moment.Settled())
            continue;
        if (moment.queue_ms > sound.queue_ms) {
            sound = moment;
            *queued_uid = uid;
        }
        if (moment.queue_ms < 0 && moment.overdue_ms > held.overdue_ms) {
            held = moment;
            held_uid = uid;
        }
    }
    if (*queued_uid == 0 && held_uid != 0) {
        *queued_uid = held_uid;
        return held;
    }
    return sound;
}

bool EngineCore::VideoOnTheWay() const
{
    if (video_sent_bps_ > 0)
        return true;
    if (video_)
        for (const auto& [uid, moment] : video_->Moments())
            if (moment.bits_per_second > 0)
                return true;
    return false;
}

// The watches stay quick while video goes either way or the way shows
// trouble (loss or a queue on what comes in, our video stepped down or
// paused), and a while after: they find a way narrowing under a video
// before its queue holds up the sound. Calm, the inbound watch rests and
// the links' reports on a clean way come seldom; the queue of the sound
// that comes in is still looked at with each update.
void EngineCore::PaceWatches(uint64_t generation, bool stepped_down)
{
    uint32_t queued_uid = 0;
    const bool queued = QueuedSound(&queued_uid).queue_ms > FeedbackPace::kQueuedS * 1000;
    const bool trouble = stepped_down || rate_now_.Paused() || queued || links_->Troubled();
    const bool quick = watch_pace_.Quick(VideoOnTheWay(), trouble, std::chrono::steady_clock::now());
    links_->SetCalm(!quick);
    if (quick != quick_watches_)
        Log(quick ? "watches quick" : "watches calm: no video either way, nothing amiss");
    quick_watches_ = quick;
    if (quick_watches_ && !inbound_watching_) {
        inbound_watching_ = true;
        ScheduleInboundWatch(generation);
    }
}

// A laptop's sleep, or a stopped process, is not a queue on the way: judged
// as one, the video of a member just back paused and came back from its
// lowest step.
void EngineCore::NoteStandingStill()
{
    const int64_t now_ns = BootNs();
    const int64_t since_ns = now_ns - rate_update_boot_ns_;
    const bool still = rate_update_boot_ns_ != 0 &&
                       since_ns > std::chrono::duration_cast<std::chrono::nanoseconds>(kStillAfter).count();
    rate_update_boot_ns_ = now_ns;
    if (!still)
        return;
    const auto now = std::chrono::steady_clock::now();
    stood_still_at_ = now;
    // What was sent over the stop is no rate.
    video_measured_bytes_ = video_handed_->load(std::memory_order_relaxed);
    rate_measured_at_ = now;
    Log("the call stood still for " + std::to_string(since_ns / 1000000) +
        " ms (the machine slept or the program was stopped): the way is judged anew");
}

// What the encoder handed to the links since the last measure: what left
// here, whatever webrtcbin's statistics say (they lose track of a video
// that paused).
void EngineCore::MeasureVideoSent()
{
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - rate_measured_at_).count();
    if (seconds < kShortestSpan)
        return;
    const uint64_t bytes = video_handed_->load(std::memory_order_relaxed);
    video_sent_bps_ = static_cast<int64_t>(static_cast<double>(bytes - video_measured_bytes_) * 8 / seconds);
    video_measured_bytes_ = bytes;
    rate_measured_at_ = now;
}

void EngineCore::ApplyVideoStep()
{
    camera_.SetTargetBitrate(overshoot_.Ask(rate_now_.target_bps));
    camera_.SetStep(rate_now_.step);
}

// The lesson's strokes and chat wait in a queue on the way as the media
// do: the broker links resend what is only queued after twice the wait
// each time while one stands (see sigsdk::WayTuning).
void EngineCore::TellWayQueued()
{
    const bool queued = way_queue_.Stands(std::chrono::steady_clock::now());
    if (queued == way_queued_told_)
        return;
    way_queued_told_ = queued;
    sigsdk::WayTuning::OfThisMachine()->SetQueued(queued);
    Log(queued ? "a queue stands on the way: the broker links resend after longer waits"
               : "no queue on the way: the broker links resend after short waits again");
}

bool EngineCore::VideoPaused() const
{
    Lock lock(mutex_);
    return rate_now_.Paused();
}

int EngineCore::VideoTargetBitrate() const
{
    Lock lock(mutex_);
    return rate_now_.target_bps;
}

int EngineCore::VideoSentBitrate() const
{
    Lock lock(mutex_);
    return static_cast<int>(video_sent_bps_);
}

}  // namespace velqo::rtcsdk
