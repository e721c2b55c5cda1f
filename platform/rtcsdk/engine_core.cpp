/*
 * Carries out the engine's API calls on the caller's thread and hands the call itself to an event
 * loop. A setter checks its arguments, changes the members under mutex_, restarts or stops the
 * capture to match, and posts a snapshot of the own state for the session. JoinChannel creates a
 * CallSession on the loop; the session reports back through the Call and Member methods, which
 * adjust the media and queue events for the application's handler. Initialize must succeed before
 * the other setters are accepted, and after Shutdown it is refused. Code holding mutex_ may take
 * view_mutex_ or log_mutex_, so neither may be held while waiting for mutex_.
 */
#include "platform/rtcsdk/engine_core.h"

#include "libbedrock/program_end.h"
#include "platform/rtcsdk/audio_receiver.h"
#include "platform/rtcsdk/gst_pipeline.h"
#include "platform/rtcsdk/video_receiver.h"
#include "platform/rtcsdk/lastmile_probe.h"
#include "platform/rtcsdk/rtc_errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>
#include <random>

namespace velqo::rtcsdk {

namespace {

// Accepts exactly 32 hexadecimal digits in either case. Null is turned away first, because
// building a std::string from it is undefined.
bool ValidAppId(const char* app_id)
{
    if (!app_id)
        return false;
    const std::string text(app_id);
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               // The cast is needed because isxdigit is undefined for negative values, which a
               // plain char outside ASCII can have.
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// The range starts at 100000, so the result is never 0, which JoinChannel takes as a request for a
// random uid, and it ends at 2147483647, so it also fits a signed 32-bit int.
unsigned RandomUid()
{
    // One generator per thread, seeded at the thread's first use, so concurrent calls need no
    // lock.
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<unsigned>(100000, 0x7fffffffu)(engine);
}

int DeviceTypeOf(DeviceKind kind)
{
    switch (kind) {
        case DeviceKind::kCamera:
            return kVideoCaptureDevice;
        case DeviceKind::kMicrophone:
            return kAudioRecordingDevice;
        case DeviceKind::kSpeaker:
            return kAudioPlayoutDevice;
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return kAudioPlayoutDevice;
}

// Since the machine started, on a clock that counts its sleep (the steady
// clock stands still through it).
std::chrono::nanoseconds SinceBoot()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Takes JSON true or false alone: the number 1 and the text "true" are refused, and out is then
// left as it was.
bool BoolOf(const QJsonValue& value, bool* out)
{
    if (!value.isBool())
        return false;
    *out = value.toBool();
    return true;
}

// Text form in which SetParameter keeps a value. Strings come without quotes, null becomes empty
// text, and numbers are written with six significant digits, so 1234567 is kept as 1.23457e+06.
std::string ValueText(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isDouble())
        return QString::number(value.toDouble()).toStdString();
    return value.toString().toStdString();
}

}  // namespace

namespace {

// Every engine alive, for the stop at the end of the application object.
std::mutex& EnginesMutex()
{
    // Built at first use, so an engine constructed during static initialization finds it ready.
    static std::mutex mutex;
    return mutex;
}

std::set<EngineCore*>& Engines()
{
    static std::set<EngineCore*> engines;
    return engines;
}

// Engines the process never released end with the program: their media
// (a recording gets its file finished), calls and event thread.
void ShutDownEveryEngine()
{
    // Held for the whole loop: an engine's destructor needs the same mutex to leave the set, so no
    // pointer here can go stale midway. Shutdown must therefore never take this mutex itself.
    std::lock_guard<std::mutex> lock(EnginesMutex());
    for (EngineCore* core : Engines())
        core->Shutdown();
}

}  // namespace

// Registers the end-of-program stop once per process, at the first engine built while an
// application object exists. An engine built earlier leaves the flag false, so a later one can
// still register; the mutex guards both the flag and the set.
EngineCore::EngineCore()
{
    std::lock_guard<std::mutex> lock(EnginesMutex());
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        ProgramEnd::Add(ProgramEnd::Stage::kEngines, "media engines", [](int) {
            ShutDownEveryEngine();
            return true;
        });
        hooked = true;
    }
    Engines().insert(this);
}

EngineCore::~EngineCore()
{
    {
        // Out of the set first, so the end-of-program stop can no longer reach an engine being
        // destroyed; if that stop is running, this waits for it. The mutex is released again
        // before Shutdown does its longer work.
        std::lock_guard<std::mutex> lock(EnginesMutex());
        Engines().erase(this);
    }
    Shutdown();
}

// --- life ---

void EngineCore::Shutdown()
{
    std::shared_ptr<CallSession> call;
    std::unique_ptr<LastmileProbe> lastmile;
    {
        Lock lock(mutex_);
        // The flag is never cleared, so a repeated call does nothing. The destructor depends on
        // that when the end-of-program stop has already run.
        if (shut_down_)
            return;
        shut_down_ = true;
        initialized_ = false;
        // Cleared before anything is stopped: Emit looks the handler up when an event runs, so
        // events already queued or caused by the stops below reach nobody.
        handler_.store(nullptr);
        in_call_ = false;
        joined_ = false;
        echo_test_ = false;
        preview_ = false;
        // The recording's last sound comes from the capture.
        recorder_.Stop();
        monitor_.Stop();
        speaker_test_.Stop();
        camera_.Stop();
        CloseMedia();
        DetachRemoteViews();
        // Taken out under the lock but destroyed after it, so the probe's end never runs with
        // mutex_ held.
        lastmile = std::move(lastmile_);
    }
    lastmile.reset();
    {
        // OnFrame shows frames under this same mutex, so a view cannot be detached in the middle
        // of a frame.
        std::lock_guard<std::mutex> lock(view_mutex_);
        VideoView::Detach(local_view_);
        local_view_.reset();
    }
    // The loop first (what it still had queued is dropped), then the
    // sessions it owned, on this thread: their links stop last.
    loop_.Stop();
    address_watch_.Stop();
    // Elsewhere call_ and leaving_ are changed by tasks on the loop. With the loop stopped this
    // thread may clear them without a lock, so the order must stay.
    call_.reset();
    leaving_.clear();
}

// After Shutdown the engine cannot be revived, and a second call is refused with the first context
// kept. The app id is checked for its form alone.
int EngineCore::Initialize(const RtcEngineContext& context)
{
    Lock lock(mutex_);
    if (shut_down_)
        return kRtcNotInitialized;
    if (initialized_)
        return kRtcRefused;
    if (!ValidAppId(context.app_id))
        return kRtcInvalidAppId;
    context_ = context;
    context_.app_id = nullptr;  // not kept: the caller owns the text
    handler_.store(context.event_handler);
    initialized_ = true;
    // The media library loads its plugin registry (a scan of every plugin
    // when the user has none yet) at its first use: here, on the engine's
    // thread before any call, rather than inside the first join, whose
    // event would wait for it.
    loop_.Post([] { GstPipeline::InitLibrary(); });
    return kRtcOk;
}

bool EngineCore::Initialized() const
{
    Lock lock(mutex_);
    return initialized_;
}

// Queues an event for the loop, so the handler is never entered from inside the method that raised
// it. An event must own its data by value, because pointers passed to the handler come from the
// captures. Capturing this is possible because Shutdown stops the loop before the members go.
void EngineCore::Emit(Event event)
{
    loop_.Post([this, event = std::move(event)] {
        if (IRtcEngineEventHandler* handler = handler_.load())
            event(*handler);
    });
}

// Can be called with or without mutex_ held, as it takes only log_mutex_, and just long enough to
// copy the path. With no path set, or a file that does not open, the line is dropped.
void EngineCore::Log(const std::string& line)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(log_mutex_);
        path = log_path_;
    }
    if (path.empty())
        return;
    // Opened anew for each line, so a path changed through SetParameter applies from the next line
    // on.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    file.write((stamp + QLatin1Char(' ') + QString::fromStdString(line) + QLatin1Char('\n')).toUtf8());
}

// --- the call ---

int EngineCore::JoinChannel(const std::string& key, const std::string& channel, unsigned uid)
{
    // kRtcOk means that the attempt has begun; its outcome comes later as OnJoinChannelSuccess or
    // OnError.
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (channel.empty())
        return kRtcInvalidArgument;
    if (in_call_)
        return kRtcRefused;
    // Set before any network work, so a second join is refused while the first is still
    // connecting. joined_ turns true later, in CallJoined.
    in_call_ = true;
    joined_ = false;
    channel_ = channel;
    uid_ = uid ? uid : RandomUid();
    CallSession::Settings settings;
    settings.host = context_.broker_host;
    settings.port = context_.broker_port;
    settings.tls_ca_file = context_.broker_tls_ca_file;
    settings.channel = channel;
    settings.key = key;
    settings.uid = uid_;
    settings.join_timeout = context_.join_timeout;
    settings.lost_after = context_.connection_lost_after;
    settings.pair_messages = context_.media_links;
    // Must come before OwnState, which announces the ports of channels that are already open.
    OpenMedia();
    const MemberState state = OwnState();
    // From here on the work uses copies: the task gets settings and state by value and reads no
    // member that the lock guards.
    lock.unlock();
    Log("join channel " + channel + " as " + std::to_string(settings.uid));
    WatchAddresses();
    // The session is created on the loop, where later tasks use it. It gets this as its listener
    // and the state to announce when it starts.
    loop_.Post([this, settings, state] {
        call_ = std::make_shared<CallSession>(settings, &loop_, this, state);
        call_->Start();
    });
    return kRtcOk;
}

int EngineCore::LeaveChannel()
{
    // Leaving without a call is a success and raises no event, so callers may leave twice.
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (!in_call_)
        return kRtcOk;
    // The flags go first because UpdateMicrophone decides by joined_. The capture then stops,
    // unless an echo test or a recording still needs it, before the channels are closed.
    in_call_ = false;
    joined_ = false;
    UpdateMicrophone();
    UpdateCamera();
    CloseMedia();
    const unsigned uid = uid_;
    // Copied now, because a new join could overwrite joined_at_ before the task below runs.
    const auto since = joined_at_;
    lock.unlock();
    Log("leave channel as " + std::to_string(uid));
    loop_.Post([this, since] {
        // The move leaves call_ empty, so a join queued after this task can put its own session
        // there while the old one is still leaving.
        std::shared_ptr<CallSession> session = std::move(call_);
        if (!session)
            return;
        RtcStats stats;
        stats.user_count = static_cast<unsigned>(session->MemberCount());
        // A session that never joined reports a duration of 0, since joined_at_ would then belong
        // to some earlier call. The time is cut to whole seconds: 61.9 s gives 61.
        if (session->Joined())
            stats.duration_s = static_cast<unsigned>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since)
                    .count());
        // The local pointer ends with this task, so the list is what keeps the session alive until
        // its leave completes.
        leaving_.push_back(session);
        // Weak: the session keeps this callback until its leave ends, and a
        // strong capture would keep the session (and its connection thread)
        // alive past the engine when the leave never ends.
        std::weak_ptr<CallSession> weak = session;
        session->Leave([this, stats, weak] {
            Emit([stats](IRtcEngineEventHandler& h) { h.OnLeaveChannel(stats); });
            // Not from inside the session's own call.
            loop_.Post([this, weak] {
                const std::shared_ptr<CallSession> left = weak.lock();
                leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), left), leaving_.end());
            });
        });
    });
    return kRtcOk;
}

// Drops a finished session from a later turn of the loop, so it is not destroyed inside its own
// callback. The comparison matters when a new join has replaced call_ by then: the newer session
// stays.
void EngineCore::EndCall(std::shared_ptr<CallSession> session)
{
    loop_.Post([this, session] {
        if (call_ == session)
            call_.reset();
    });
}

void EngineCore::CallJoined(bool rejoined, int elapsed_ms)
{
    std::string channel;
    unsigned uid = 0;
    std::shared_ptr<PeerLinks> relinked;
    {
        Lock lock(mutex_);
        // A success that arrives after LeaveChannel or a failure is ignored; it must not switch
        // the media on again.
        if (!in_call_)
            return;
        joined_ = true;
        // A rejoin keeps the first moment, so the duration reported on leaving includes the
        // interruptions.
        if (!rejoined)
            joined_at_ = std::chrono::steady_clock::now();
        channel = channel_;
        uid = uid_;
        UpdateMicrophone();
        UpdateCamera();
        // Raising the number retires the timers still pending. If one was queued with 4 and a
        // rejoin makes it 5, the old one sees the difference when it runs and ends, so two chains
        // never run side by side.
        ScheduleTick(++tick_generation_);
        ScheduleQuality(++quality_generation_);
        // Without links nothing paces the video nor watches what comes in.
        if (links_) {
            rate_control_.Restart();
            // Shares the quality reports' number, so one increment there retires both chains.
            ScheduleRateControl(quality_generation_);
        }
        // The links start anew only when the rejoin follows a change of addresses; after a plain
        // broker interruption they are left as they are. The pointer is copied so the restart can
        // happen after the lock is released.
        if (rejoined && relink_on_rejoin_)
            relinked = links_;
        relink_on_rejoin_ = false;
    }
    // Outside the lock: the links stop their old transports.
    if (relinked)
        relinked->RestartAll();
    Emit([channel, uid, elapsed_ms, rejoined](IRtcEngineEventHandler& h) {
        if (rejoined)
            h.OnRejoinChannelSuccess(channel.c_str(), uid, elapsed_ms);
        else
            h.OnJoinChannelSuccess(channel.c_str(), uid, elapsed_ms);
    });
}

void EngineCore::CallFailed(int code, const std::string& message)
{
    {
        // The flags are cleared before the updates, as in LeaveChannel. A handler that joins again
        // from OnError finds in_call_ already false.
        Lock lock(mutex_);
        in_call_ = false;
        joined_ = false;
        UpdateMicrophone();
        UpdateCamera();
        CloseMedia();
    }
    Log("the call failed: " + message);
    // Posted rather than reset here, and ahead of the OnError event, so the failed session is let
    // go before the application hears of it.
    EndCall(call_);
    Emit([code, message](IRtcEngineEventHandler& h) { h.OnError(code, message.c_str()); });
}

void EngineCore::WatchAddresses()
{
    // The watch starts with the first join and goes on between calls until Shutdown, so later
    // joins find it running.
    if (address_watch_.Running())
        return;
    std::weak_ptr<EngineCore> self = weak_from_this();
    address_watch_.Start([self] {
        // Moved to the loop so that address_timer_ is read and set on one thread. With reports at
        // 0 ms and 50 ms, the first sets the timer, the second finds it set and returns, and a
        // single restart follows at 200 ms.
        PostFrom(self, [](EngineCore& core) {
            // The reports of one change come together: one restart for them.
            if (core.address_timer_)
                return;
            core.address_timer_ = core.loop_.PostAfter(std::chrono::milliseconds(200), [&core] {
                // Cleared before the work, so that a change reported from now on gets a timer of
                // its own.
                core.address_timer_ = 0;
                core.AddressesChanged();
            });
        });
    });
}

void EngineCore::AddressesChanged()
{
    if (!call_)
        return;
    Log("the machine's addresses changed: the call connects again and its media links start anew");
    // Set before reconnecting, because CallJoined reads it when the rejoin succeeds and then
    // clears it.
    relink_on_rejoin_ = true;
    call_->Reconnect();
}

void EngineCore::CallInterrupted()
{
    Emit([](IRtcEngineEventHandler& h) { h.OnConnectionInterrupted(); });
}

void EngineCore::CallLost()
{
    Emit([](IRtcEngineEventHandler& h) { h.OnConnectionLost(); });
}

void EngineCore::MemberJoined(uint32_t uid, int elapsed_ms)
{
    {
        // Over links a member's media comes with its presence, whatever it
        // announced.
        Lock lock(mutex_);
        if (links_) {
            // The uid is in this set if MemberLeft closed its link before. For a returning member
            // erase gives 1 and the link is allowed again before UpdateMemberLink runs; for a
            // first arrival it gives 0.
            const bool again = left_members_.erase(uid) > 0;
            if (again)
                links_->LinkAgain(uid);
            UpdateMemberLink(uid);
            rate_control_.LinkBegins();
        }
    }
    Log("member " + std::to_string(uid) + " joined");
    Emit([uid, elapsed_ms](IRtcEngineEventHandler& h) { h.OnUserJoined(uid, elapsed_ms); });
}

void EngineCore::MemberLeft(uint32_t uid, int reason)
{
    {
        // Clears what came from the member itself: receivers, link and announced mutes. The
        // application's own choices for the uid, its canvas and its peer mutes, are kept and are
        // still there if the member returns.
        Lock lock(mutex_);
        if (audio_)
            audio_->RemoveMember(uid);
        if (video_)
            video_->RemoveMember(uid);
        if (links_)
            links_->Close(uid);
        muted_members_.erase(uid);
        video_muted_members_.erase(uid);
        left_members_.insert(uid);
    }
    Log("member " + std::to_string(uid) + " left");
    Emit([uid, reason](IRtcEngineEventHandler& h) { h.OnUserOffline(uid, reason); });
}

// Any packet of the member's audio or video counts: a member that sends
// neither (both muted) is judged by its broker presence alone.
bool EngineCore::MemberHeard(uint32_t uid)
{
    // Recent packets on either channel are enough. A uid without an entry, or with a negative
    // silence, does not count as heard on that channel.
    Lock lock(mutex_);
    for (const std::shared_ptr<MediaChannel>& channel : {audio_, video_}) {
        if (!channel)
            continue;
        const auto moments = channel->Moments();
        const auto moment = moments.find(uid);
        if (moment != moments.end() && moment->second.silent_ms >= 0 &&
            std::chrono::milliseconds(moment->second.silent_ms) < RtpReception::kSilenceBeginsAnew)
            return true;
    }
    return false;
}

void EngineCore::MemberHeld(uint32_t uid, bool held)
{
    // Only logged: the application gets no event, since for it the member never left.
    Log("member " + std::to_string(uid) +
        (held ? " is lost to the broker while its media still comes: it stays in the call"
              : " is back on the broker"));
}

void EngineCore::MemberChanged(uint32_t uid, const MemberState& before, const MemberState& now)
{
    // The media follows the new state before the events are queued. An event is raised only for a
    // field that differs, so a repeated announcement is silent.
    UpdateMemberMedia(uid, before, now);
    if (before.audio_muted != now.audio_muted)
        Emit([uid, muted = now.audio_muted](IRtcEngineEventHandler& h) { h.OnUserMuteAudio(uid, muted); });
    if (before.video_muted != now.video_muted) {
        Log("member " + std::to_string(uid) + (now.video_muted ? " stopped" : " started") + " its video");
        Emit([uid, muted = now.video_muted](IRtcEngineEventHandler& h) { h.OnUserMuteVideo(uid, muted); });
    }
    if (before.video != now.video)
        Emit([uid, enabled = now.video](IRtcEngineEventHandler& h) { h.OnUserEnableVideo(uid, enabled); });
}

// What the others are told, built from the switches; call it with mutex_ held. An audience member
// is announced as muted without touching its own switches, so they count again after a change of
// role. With video enabled but sending switched off, video is true and video_muted is true as
// well.
MemberState EngineCore::OwnState() const
{
    MemberState state;
    const bool audience = client_role_ == kRoleAudience;
    state.audio_muted = local_audio_muted_ || !audio_enabled_ || audience;
    state.video_muted = local_video_muted_ || !send_video_ || !capture_enabled_ || audience;
    state.video = video_enabled_;
    if (audio_ && audio_->IsOpen())
        state.media.ports["audio"] = audio_->Local().port;
    if (video_ && video_->IsOpen())
        state.media.ports["video"] = video_->Local().port;
    // The host is of use only together with a port, so it is left out when no channel is open.
    if (!state.media.ports.empty())
        state.media.host = media_host_;
    return state;
}

// Call it with mutex_ held and after the members have changed, because the snapshot is taken here
// and not on the loop. Without a session it is dropped; the next join announces a fresh one.
void EngineCore::PushState()
{
    const MemberState state = OwnState();
    loop_.Post([this, state] {
        if (call_)
            call_->SetState(state);
    });
}

// The indication tick: the volume indication, while one is asked for and
// there is something to indicate (a call or the echo test); otherwise no
// tick wakes the loop.
void EngineCore::ScheduleTick(uint64_t generation)
{
    // Returning here ends the chain. Whoever changes the interval, or starts a call or an echo
    // test, has to begin a new one with a raised generation.
    if (indication_interval_ms_ <= 0 || TicksWithQuality())
        return;
    loop_.PostAfter(std::chrono::milliseconds(indication_interval_ms_), [this, generation] {
        {
            Lock lock(mutex_);
            if (generation != tick_generation_ || shut_down_ || !(joined_ || echo_test_))
                return;
            // Queued again before the tick does its work, and with the interval as it stands now.
            // Tick itself takes the lock, so it runs after this scope.
            ScheduleTick(generation);
        }
        Tick();
    });
}

// In a call, an indication as often as the quality reports comes in their
// turn of the loop: the client's window is woken once for both, not twice.
bool EngineCore::TicksWithQuality() const
{
    // If both intervals were 2000 ms, ScheduleTick would post nothing during a call and the
    // quality task would run Tick instead. The echo test has no quality reports, so there the
    // answer is false and the ticks run alone.
    return in_call_ && std::chrono::milliseconds(indication_interval_ms_) == context_.quality_interval;
}

// Runs on the loop, where call_ may be used. It checks again whether an indication is wanted,
// because the quality task comes here too.
void EngineCore::Tick()
{
    bool indicate = false;
    bool joined = false;
    bool microphone = false;
    int interval = 0;
    {
        Lock lock(mutex_);
        interval = indication_interval_ms_;
        joined = joined_;
        microphone = MicrophoneHeard();
        indicate = interval > 0 && (echo_test_ || joined_);
    }
    if (!indicate)
        return;
    const unsigned local = microphone ? local_level_.load() : 0;
    // The own voice is listed first under uid 0 when the microphone is heard, even at level 0;
    // others are listed only with a level above 0.
    std::vector<AudioVolumeInfo> speakers;
    if (microphone)
        speakers.push_back({0, local});
    if (call_ && joined) {
        // The others' levels are those of their audio as received here; a
        // level not renewed for three periods is old: its speaker went quiet.
        const auto max_age = std::chrono::milliseconds(3 * interval);
        std::vector<AudioVolumeInfo> remote;
        Lock lock(mutex_);
        if (audio_)
            audio_->ForEachReceiver([&](uint32_t uid, MediaReceiver& receiver) {
                if (const unsigned level = static_cast<AudioReceiver&>(receiver).Level(max_age))
                    remote.push_back({uid, level});
            });
        // Released before the sorting, which works on the local copy. The others are ordered
        // loudest first, and equal levels keep their order.
        lock.unlock();
        std::stable_sort(
            remote.begin(), remote.end(),
            [](const AudioVolumeInfo& a, const AudioVolumeInfo& b) { return a.volume > b.volume; });
        speakers.insert(speakers.end(), remote.begin(), remote.end());
    }
    // The total is the loudest level and not a sum: 40, 90 and 60 give 90, and an empty list gives
    // 0, which is still reported.
    unsigned total = 0;
    for (const AudioVolumeInfo& speaker : speakers)
        total = std::max(total, speaker.volume);
    Emit([speakers, total](IRtcEngineEventHandler& h) {
        h.OnAudioVolumeIndication(speakers.data(), static_cast<unsigned>(speakers.size()),
                                  static_cast<int>(total));
    });
}

// The video's rate more often than the quality is graded: a queue on a
// narrow way must be found before the sound behind it is late. Each update
// reads the receivers' latest reports as the links' RTP sessions hold them.
void EngineCore::ScheduleRateControl(uint64_t generation)
{
    loop_.PostAfter(kRateControlInterval, [this, generation] {
        Lock lock(mutex_);
        if (generation != quality_generation_ || shut_down_ || !in_call_ || !links_)
            return;
        // Queued again under the lock right after the checks, so the chain lasts exactly as long
        // as the call, its links and this generation.
        ScheduleRateControl(generation);
        // Both clocks are handed over: the boot clock runs on while the machine sleeps and the
        // steady one does not, so the distance between them grows by the time slept.
        rate_control_.NoteStandingStill(SinceBoot(), std::chrono::steady_clock::now());
        for (uint32_t uid : links_->StartAgainWhereDown(std::chrono::steady_clock::now()))
            Log("the media link to " + std::to_string(uid) + " is not up: it starts again");
        rate_control_.Update(std::chrono::steady_clock::now());
    });
}

// Calm, the watch stops at its next turn; a rate update starts it again.
void EngineCore::ScheduleInboundWatch(uint64_t generation)
{
    const auto period = std::chrono::milliseconds(VideoRateController::kInboundWatchMs);
    // The planned moment is kept next to the actual one, so the controller can tell the loop's own
    // delay: a task due at 100 ms that runs at 130 ms is 30 ms late.
    const auto due = std::chrono::steady_clock::now() + period;
    loop_.PostAfter(period, [this, generation, due] {
        Lock lock(mutex_);
        if (generation != quality_generation_ || shut_down_ || !in_call_)
            return;
        // Returns without queueing another turn, which is how the watch ends.
        if (!rate_control_.WatchGoesOn())
            return;
        const auto now = std::chrono::steady_clock::now();
        ScheduleInboundWatch(generation);
        if (links_ && audio_ && video_)
            rate_control_.Watch(due, now);
    });
}

void EngineCore::ScheduleQuality(uint64_t generation)
{
    loop_.PostAfter(context_.quality_interval, [this, generation] {
        int received = kQualityUnknown;
        int sent = kQualityUnknown;
        unsigned local = 0;
        bool tick = false;
        {
            Lock lock(mutex_);
            if (generation != quality_generation_ || shut_down_ || !in_call_)
                return;
            // Queued again before the report is made, so the reports go on even when this turn
            // ends early for want of a session.
            ScheduleQuality(generation);
            tick = TicksWithQuality();
            received = ReportMediaQuality();
            // Grades are joined with std::max throughout, so the larger one wins as the worse.
            sent = SentQuality();
            // The title bar shows what we receive: a way too narrow for our
            // own video is too narrow both ways.
            if (links_ && rate_control_.Now().Paused())
                received = std::max(received, sent);
            local = MicrophoneHeard() ? local_level_.load() : 0;
        }
        // Outside the scope above because Tick takes the lock itself, and before the session check
        // so that the volume indication does not depend on it.
        if (tick)
            Tick();
        if (!call_)
            return;
        // Both ways are graded by the broker's round trip at least; sending
        // also by what the others report of our media, receiving by what
        // their media lost and how it jittered on its way here.
        const int quality = call_->Quality();
        // With a broker grade of 2, sent 4 and received 1, the handler gets tx 4 and rx 2.
        const int tx = std::max(quality, sent);
        const int rx = std::max(quality, received);
        Emit([tx, rx](IRtcEngineEventHandler& h) { h.OnNetworkQuality(0, tx, rx); });
        // Its acknowledgement times the next report's round trip: once a
        // report, not with every volume indication.
        call_->PublishLevel(local);
    });
}

// --- switches ---

int EngineCore::SetChannelProfile(int profile)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (profile < 0 || profile > 2)
        return kRtcInvalidArgument;
    // The profile cannot change from the moment a join is accepted until the call is left or
    // fails.
    if (in_call_)
        return kRtcRefused;
    channel_profile_ = profile;
    return kRtcOk;
}

int EngineCore::SetClientRole(int role)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (role != 1 && role != kRoleAudience)
        return kRtcInvalidArgument;
    // Stored before the three calls below, since the microphone's decision and the announced state
    // both read it. The other switches keep the same order: member, capture, then PushState.
    client_role_ = role;
    UpdateMicrophone();
    UpdateCamera();
    PushState();
    return kRtcOk;
}

int EngineCore::SetEchoTest(bool on)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // The test cannot start during a call, but it can be switched off at any time.
    if (on && in_call_)
        return kRtcRefused;
    if (echo_test_ == on)
        return kRtcOk;
    DeviceEntry microphone;
    // Checked before the flag is set, so a test without a microphone changes nothing and the
    // application gets a warning along with the code.
    if (on && !CurrentDevice(DeviceKind::kMicrophone, &microphone)) {
        lock.unlock();
        Emit([](IRtcEngineEventHandler& h) { h.OnWarning(kRtcWarningNoDevice, "no microphone"); });
        return kRtcNotReady;
    }
    echo_test_ = on;
    UpdateMicrophone();
    // Switching off needs no new generation: without a joined call the pending tick sees the flag
    // gone and ends.
    if (on)
        ScheduleTick(++tick_generation_);
    return kRtcOk;
}

int EngineCore::SetLastmileTest(bool on)
{
    // Declared outside the locked scope so that the replaced probe is destroyed after mutex_ is
    // released. Switching on while a probe runs replaces it with a new one.
    std::unique_ptr<LastmileProbe> old;
    {
        Lock lock(mutex_);
        if (!initialized_)
            return kRtcNotInitialized;
        old = std::move(lastmile_);
        if (on) {
            // The engine owns the probe, so a strong pointer in its callback would keep the engine
            // alive through its own member.
            std::weak_ptr<EngineCore> self = weak_from_this();
            lastmile_ = std::make_unique<LastmileProbe>(
                context_.broker_host, context_.broker_port, context_.quality_interval, [self](int quality) {
                    if (auto core = self.lock())
                        core->Emit([quality](IRtcEngineEventHandler& h) { h.OnLastmileQuality(quality); });
                });
        }
    }
    return kRtcOk;
}

int EngineCore::SetVideoEnabled(bool on)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    video_enabled_ = on;
    UpdateCamera();
    PushState();
    return kRtcOk;
}

int EngineCore::SetPreview(bool on)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // Starting needs video enabled; stopping is accepted either way.
    if (on && !video_enabled_)
        return kRtcNotReady;
    if (preview_ == on)
        return kRtcOk;
    preview_ = on;
    if (on) {
        // Written before first_frame_pending_, because OnFrame reads the time without the lock
        // once it has taken that flag.
        preview_started_ = std::chrono::steady_clock::now();
        first_frame_pending_ = true;
    }
    UpdateCamera();
    return kRtcOk;
}

int EngineCore::SetVideoProfile(int profile, bool swap)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (profile < 0)
        return kRtcInvalidArgument;
    video_profile_ = profile;
    video_swap_ = swap;
    if (camera_.Running()) {
        // Stopped first because UpdateCamera leaves a running camera alone as long as its sending
        // does not change, so the new format would not take effect.
        camera_.Stop();
        UpdateCamera();
    }
    return kRtcOk;
}

int EngineCore::SetupLocalVideo(const VideoCanvas& canvas)
{
    // Copied so that the lock can be released before Attach, which waits for the window's thread.
    bool mirror = true;
    {
        Lock lock(mutex_);
        if (!initialized_)
            return kRtcNotInitialized;
        mirror = mirror_;
    }
    std::shared_ptr<VideoView::Handle> view;
    // A canvas without a window leaves view null, which below removes the present view.
    if (canvas.view) {
        view = VideoView::Attach(canvas.view, canvas.render_mode, mirror);
        if (!view)
            return kRtcInvalidArgument;
        // A preview nobody can see (the own tile showing a closed camera)
        // need not capture: the camera follows the view's visibility.
        std::weak_ptr<EngineCore> self = weak_from_this();
        std::lock_guard<std::mutex> lock(view->mutex);
        // Set under the view's own mutex. The work is posted with a weak pointer, so a window that
        // outlives the engine does no harm and mutex_ is taken on the loop.
        view->on_visibility = [self] {
            PostFrom(self, [](EngineCore& core) {
                Lock lock(core.mutex_);
                if (core.initialized_)
                    core.UpdateCamera();
            });
        };
    }
    {
        // This scope has to end before mutex_ is taken: UpdateCamera takes view_mutex_ while it
        // holds mutex_, and the opposite order could deadlock.
        std::lock_guard<std::mutex> lock(view_mutex_);
        VideoView::Detach(local_view_);
        local_view_ = view;
    }
    Lock lock(mutex_);
    // Asked again because Shutdown may have run while the lock was released.
    if (initialized_)
        UpdateCamera();
    return kRtcOk;
}

bool EngineCore::LocalViewShown()
{
    std::lock_guard<std::mutex> lock(view_mutex_);
    // No view counts as shown, so a preview started without a window still runs the camera and
    // reports its first frame.
    return !local_view_ || local_view_->visible;
}

int EngineCore::SetupRemoteVideo(const VideoCanvas& canvas)
{
    {
        Lock lock(mutex_);
        if (!initialized_)
            return kRtcNotInitialized;
        // In the events uid 0 stands for the own user, so it cannot name a remote one.
        if (canvas.uid == 0)
            return kRtcInvalidArgument;
        // The same window again (a classroom refreshes its tiles often):
        // a new view would only blank the picture until the next frame.
        if (SameRemoteView(canvas))
            return kRtcOk;
    }
    // Attaching waits for the window's thread: not under the lock.
    std::shared_ptr<VideoView::Handle> view;
    if (canvas.view) {
        view = VideoView::Attach(canvas.view, canvas.render_mode, false);
        if (!view)
            return kRtcInvalidArgument;
    }
    Lock lock(mutex_);
    remote_canvases_[canvas.uid] = canvas;
    // For a uid without a view the index creates an empty entry, which the next step fills or
    // erases.
    std::shared_ptr<VideoView::Handle> old = std::move(remote_views_[canvas.uid]);
    if (view)
        remote_views_[canvas.uid] = view;
    else
        remote_views_.erase(canvas.uid);
    // Receivers that already exist switch to the new view, or to none, before the old one is
    // detached. The cast relies on the video channel holding VideoReceivers.
    if (video_)
        video_->ForEachReceiver([&](uint32_t uid, MediaReceiver& receiver) {
            if (uid == canvas.uid)
                static_cast<VideoReceiver&>(receiver).SetView(view);
        });
    VideoView::Detach(old);
    return kRtcOk;
}

// Under the lock: canvas shows what is shown already, in a view still alive.
bool EngineCore::SameRemoteView(const VideoCanvas& canvas) const
{
    const auto bound = remote_canvases_.find(canvas.uid);
    const auto view = remote_views_.find(canvas.uid);
    if (!canvas.view || bound == remote_canvases_.end() || view == remote_views_.end() || !view->second)
        return false;
    if (bound->second.view != canvas.view || bound->second.render_mode != canvas.render_mode)
        return false;
    std::lock_guard<std::mutex> lock(view->second->mutex);
    return !view->second->view.isNull();
}

int EngineCore::SetAudioEnabled(bool on)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    audio_enabled_ = on;
    UpdateMicrophone();
    PushState();
    return kRtcOk;
}

int EngineCore::SetAudioProfile(int profile, int scenario)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // Both numbers must lie in 0 to 5. They are only stored; nothing that runs is restarted here.
    if (profile < 0 || profile > 5 || scenario < 0 || scenario > 5)
        return kRtcInvalidArgument;
    audio_profile_ = profile;
    audio_scenario_ = scenario;
    return kRtcOk;
}

// --- parameters ---

int EngineCore::SetParameter(const std::string& key, const QJsonValue& value)
{
    // A malformed value is refused before anything changes and is not recorded. A key with no
    // branch below is still accepted and kept as text. The lock is held throughout, so the helpers
    // called from here expect it.
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (key.empty())
        return kRtcInvalidArgument;
    bool flag = false;
    int result = kRtcOk;
    if (key == "che.audio.volume_indication") {
        const QJsonObject object = value.toObject();
        if (!value.isObject() || !object.value(QStringLiteral("interval")).isDouble())
            return kRtcInvalidArgument;
        // A number that is not whole falls back to 0, so 200.5 switches the indication off just as
        // 0 does.
        indication_interval_ms_ = object.value(QStringLiteral("interval")).toInt();
        indication_smooth_ = object.value(QStringLiteral("smooth")).toInt(3);
        const int interval = LevelInterval();
        monitor_.SetInterval(interval);
        if (audio_)
            audio_->ForEachReceiver([interval](uint32_t, MediaReceiver& receiver) {
                static_cast<AudioReceiver&>(receiver).SetInterval(interval);
            });
        // The raised generation retires the tick queued with the old interval, and the new one
        // counts from now. At 0 or below ScheduleTick posts nothing, so the indication ends.
        if (echo_test_ || joined_)
            ScheduleTick(++tick_generation_);
    } else if (key == "rtc.audio.mute_me" || key == "che.audio.mute_me") {
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        local_audio_muted_ = flag;
        UpdateMicrophone();
        PushState();
    } else if (key == "rtc.video.mute_me") {
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        local_video_muted_ = flag;
        UpdateCamera();
        PushState();
    } else if (key == "che.video.local.send") {
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        send_video_ = flag;
        UpdateCamera();
        PushState();
    } else if (key == "rtc.video.capture" || key == "che.video.local.capture") {
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        capture_enabled_ = flag;
        UpdateCamera();
        PushState();
    } else if (key == "che.video.local.render") {
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        render_enabled_ = flag;
        UpdateViewFrames();
    } else if (key == "rtc.audio.mute_peer" || key == "rtc.video.mute_peer") {
        // A value that is no object becomes an empty one and fails the checks below.
        const QJsonObject object = value.toObject();
        if (!object.value(QStringLiteral("uid")).isDouble() || !object.value(QStringLiteral("mute")).isBool())
            return kRtcInvalidArgument;
        // Read as a double because a uid can exceed the range of int: toInt would turn 3000000000
        // into 0.
        const unsigned uid = static_cast<unsigned>(object.value(QStringLiteral("uid")).toDouble());
        (key == "rtc.audio.mute_peer" ? remote_audio_muted_ : remote_video_muted_)[uid] =
            object.value(QStringLiteral("mute")).toBool();
        ApplyPlaybackGains();
        ApplyVideoVisibility();
    } else if (key == "che.audio.start_recording") {
        result = StartRecording(value);
    } else if (key == "che.audio.stop_recording") {
        // The value false is valid and recorded, but it stops nothing.
        if (!BoolOf(value, &flag))
            return kRtcInvalidArgument;
        if (flag)
            StopRecording();
    } else if (key == "rtc.ice.turn_credentials") {
        result = SetRelayCredentials(value);
    } else if (key == "rtc.log_file") {
        if (!value.isString())
            return kRtcInvalidArgument;
        // Nested inside mutex_; Log never takes mutex_, so the order cannot turn round.
        std::lock_guard<std::mutex> log_lock(log_mutex_);
        log_path_ = value.toString().toStdString();
    } else if (key == "che.video.localViewMirrorSetting") {
        if (!value.isString())
            return kRtcInvalidArgument;
        // Anything but "disableMirror" means mirrored. SetupLocalVideo reads this, so a view
        // already attached keeps its setting until it is set up again.
        mirror_ = value.toString() != QLatin1String("disableMirror");
    }
    // Anything else (renderer type, frame-rate preference...) is kept as given.
    if (result == kRtcOk)
        parameters_[key] = ValueText(value);
    return result;
}

void EngineCore::LogParameter(ParameterCall call)
{
    {
        Lock lock(mutex_);
        parameter_log_.push_back(call);
    }
    Emit([call](IRtcEngineEventHandler& h) { h.OnApiCallExecuted(call.key.c_str(), call.result); });
}

std::vector<ParameterCall> EngineCore::ParameterLog() const
{
    Lock lock(mutex_);
    return parameter_log_;
}

int EngineCore::StartRecording(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QString path = object.value(QStringLiteral("filePath")).toString();
    // A missing filePath reads as empty text and is refused like an empty one.
    if (!value.isObject() || path.isEmpty())
        return kRtcInvalidArgument;
    DeviceEntry microphone;
    // Asked before the recorder starts, so nothing is begun when there is no microphone.
    if (!CurrentDevice(DeviceKind::kMicrophone, &microphone))
        return kRtcNotReady;
    std::string error;
    std::weak_ptr<EngineCore> self = weak_from_this();
    int result = recorder_.Start(
        monitor_.Tap(), path.toStdString(), object.value(QStringLiteral("quality")).toInt(2),
        [self](const std::string& message) {
            if (auto core = self.lock())
                core->Emit([message](IRtcEngineEventHandler& h) {
                    h.OnError(kRtcErrorRecordFailed, message.c_str());
                });
        },
        &error);
    // The call's capture feeds it; without a call one starts for it alone.
    if (result == kRtcOk)
        UpdateMicrophone();
    // The recorder can be running while the capture failed to start. The recording is then undone
    // and reported as failed, rather than left running without sound.
    if (result == kRtcOk && !monitor_.Running()) {
        StopRecording();
        error = "the microphone could not be started";
        result = kRtcFailed;
    }
    if (result != kRtcOk)
        Log("recording refused: " + error);
    return result;
}

void EngineCore::StopRecording()
{
    // The recorder stops while the capture still runs, so its last sound can arrive.
    // UpdateMicrophone then finds it stopped and ends a capture that served the recording alone.
    recorder_.Stop();
    UpdateMicrophone();
}

// --- devices ---

std::vector<DeviceEntry> EngineCore::Enumerate(DeviceKind kind)
{
    // Plugging is noticed by comparing this listing with the one before, so events come only when
    // somebody enumerates. The first listing of a kind raises none. With a and b known and b and c
    // found now, c is reported active and a unplugged.
    std::vector<DeviceEntry> entries = DeviceCatalog::Instance().List(kind);
    std::set<std::string> ids;
    for (const DeviceEntry& entry : entries)
        ids.insert(entry.id);
    std::vector<std::pair<std::string, int>> changes;
    {
        Lock lock(mutex_);
        auto known = listed_.find(kind);
        if (known != listed_.end()) {
            for (const std::string& id : ids)
                if (!known->second.count(id))
                    changes.emplace_back(id, kDeviceActive);
            for (const std::string& id : known->second)
                if (!ids.count(id))
                    changes.emplace_back(id, kDeviceUnplugged);
        }
        listed_[kind] = ids;
    }
    const int type = DeviceTypeOf(kind);
    for (const auto& [id, state] : changes) {
        // The names are copied by initializers because C++17 does not let a lambda capture
        // structured bindings directly.
        Emit([id = id, state = state, type, kind](IRtcEngineEventHandler& h) {
            if (kind == DeviceKind::kCamera)
                h.OnVideoDeviceStateChanged(id.c_str(), type, state);
            else
                h.OnAudioDeviceStateChanged(id.c_str(), type, state);
        });
    }
    return entries;
}

bool EngineCore::CurrentDevice(DeviceKind kind, DeviceEntry* entry)
{
    const std::vector<DeviceEntry> entries = DeviceCatalog::Instance().List(kind);
    if (entries.empty())
        return false;
    // The choice is kept when its device disappears, so the device is used again once it is
    // listed. On a false return entry is left untouched.
    const std::string& chosen = current_[kind];
    for (const DeviceEntry& candidate : entries) {
        if (candidate.id == chosen) {
            *entry = candidate;
            return true;
        }
    }
    // Nothing chosen, or the chosen device is gone: the first one.
    *entry = entries.front();
    return true;
}

int EngineCore::SetDevice(DeviceKind kind, const std::string& id)
{
    DeviceEntry entry;
    if (id.empty() || !DeviceCatalog::Instance().Find(kind, id, &entry))
        return kRtcInvalidArgument;
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // Stored before the restarts below, which look the device up through CurrentDevice.
    current_[kind] = id;
    // Also when the microphone before could not start: the new one may.
    if (kind == DeviceKind::kMicrophone && monitor_.DeviceId() != id) {
        monitor_.Stop();
        UpdateMicrophone();
    }
    if (kind == DeviceKind::kSpeaker)
        RebuildAudioReceivers();
    // Also after a camera that could not start.
    if (kind == DeviceKind::kCamera && camera_.DeviceId() != id) {
        // UpdateCamera does not compare devices, so without this stop a running camera would stay
        // on the old one.
        camera_.Stop();
        UpdateCamera();
    }
    return kRtcOk;
}

int EngineCore::GetDevice(DeviceKind kind, std::string* id)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // Gives the device in effect, which is the first in the list when nothing is chosen or the
    // chosen one is gone. With no device at all the id is emptied.
    DeviceEntry entry;
    if (!CurrentDevice(kind, &entry)) {
        id->clear();
        return kRtcNotReady;
    }
    *id = entry.id;
    return kRtcOk;
}

DeviceGain EngineCore::GainOf(DeviceKind kind) const
{
    // Looks up without creating an entry, so a kind never adjusted keeps the default gain.
    auto it = gains_.find(kind);
    return it == gains_.end() ? DeviceGain() : it->second;
}

int EngineCore::SetVolume(DeviceKind kind, int volume)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (volume < 0 || volume > 255)
        return kRtcInvalidArgument;
    // Kept per kind as well as applied, so a capture or speaker test started later begins with it.
    gains_[kind].volume = volume;
    ApplyGain(kind);
    return kRtcOk;
}

int EngineCore::GetVolume(DeviceKind kind, int* volume)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    *volume = GainOf(kind).volume;
    return kRtcOk;
}

int EngineCore::SetMute(DeviceKind kind, bool mute)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    // The volume stays stored beside the flag, so unmuting brings the old level back.
    gains_[kind].mute = mute;
    ApplyGain(kind);
    return kRtcOk;
}

// The pipelines that play or capture through a kind of device take its gain.
void EngineCore::ApplyGain(DeviceKind kind)
{
    if (kind == DeviceKind::kMicrophone) {
        // The recording takes the monitor's sound after this gain.
        monitor_.SetGain(gains_[kind]);
    } else {
        speaker_test_.SetGain(gains_[kind]);
        ApplyPlaybackGains();
    }
}

int EngineCore::GetMute(DeviceKind kind, bool* mute)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    *mute = GainOf(kind).mute;
    return kRtcOk;
}

int EngineCore::StartSpeakerTest(const std::string& file)
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    if (file.empty() || !QFileInfo(QString::fromStdString(file)).isFile())
        return kRtcInvalidArgument;
    DeviceEntry speaker;
    if (!CurrentDevice(DeviceKind::kSpeaker, &speaker))
        return kRtcNotReady;
    std::weak_ptr<EngineCore> self = weak_from_this();
    std::string error;
    // The file is repeated until the test is stopped, and both callbacks hold the engine weakly.
    const bool started = speaker_test_.Start(
        speaker, file, GainOf(DeviceKind::kSpeaker),
        [self] {
            // The file ended: once more, from the loop (never from GStreamer's thread).
            PostFrom(self, [](EngineCore& core) {
                Lock lock(core.mutex_);
                // The test may have been stopped between the file's end and this turn of the loop;
                // it must not start again then.
                if (core.speaker_test_.Running())
                    core.speaker_test_.Again();
            });
        },
        [self](const std::string& message) {
            if (auto core = self.lock())
                core->DeviceError(message);
        },
        &error);
    if (!started)
        Log("the speaker test could not start: " + error);
    return started ? kRtcOk : kRtcFailed;
}

int EngineCore::StopSpeakerTest()
{
    Lock lock(mutex_);
    if (!initialized_)
        return kRtcNotInitialized;
    speaker_test_.Stop();
    return kRtcOk;
}

void EngineCore::DeviceError(const std::string& message)
{
    // Takes no engine lock, so pipelines may report from their own threads and UpdateMicrophone
    // may call it while holding mutex_.
    Log("device error: " + message);
    Emit([message](IRtcEngineEventHandler& h) { h.OnError(kRtcErrorDeviceFailed, message.c_str()); });
}

// --- media (under the lock) ---

void EngineCore::UpdateMicrophone()
{
    // Heard by the others or on the echo test; a recording alone keeps the
    // capture running too, with nothing sent and no level shown.
    const bool heard =
        echo_test_ || (joined_ && audio_enabled_ && !local_audio_muted_ && client_role_ != kRoleAudience);
    // Set before the decisions below because the packet and level callbacks read it on their own:
    // clearing it silences a capture that keeps running.
    microphone_heard_ = heard;
    if (!heard)
        local_level_ = 0;
    DeviceEntry microphone;
    if (!(heard || recorder_.Running()) || !CurrentDevice(DeviceKind::kMicrophone, &microphone)) {
        monitor_.Stop();
        return;
    }
    const bool send = heard && !echo_test_ && joined_ && audio_ && audio_->IsOpen();
    // Muting in a call while recording makes send false with the monitor still sending, and the
    // recorder keeps it going while the callback drops the packets. Unmuting finds it sending on
    // the same channel and changes nothing, so the file has no gap either way.
    if (monitor_.Running() && monitor_.DeviceId() == microphone.id && monitor_.Echoing() == echo_test_) {
        // Sending as wanted; or muted while recording: the sending capture
        // goes on (its packets held back) so the recording has no gap.
        if (send ? monitor_.Sending() && monitor_audio_ == audio_.get()
                 : !monitor_.Sending() || recorder_.Running())
            return;
    }
    MicrophoneMonitor::PacketHandler on_packet;
    std::weak_ptr<EngineCore> self = weak_from_this();
    // The handler shares ownership of the channel, so a packet under way can still be sent when
    // CloseMedia drops the engine's pointer.
    if (send)
        on_packet = [self, audio = audio_](const uint8_t* data, size_t size) {
            if (auto core = self.lock(); core && core->microphone_heard_)
                audio->Send(data, size);
        };
    // Kept for comparison alone and never used to reach the channel: another channel after a new
    // join makes the test above fail, and the capture starts again with the new one.
    monitor_audio_ = send ? audio_.get() : nullptr;
    DeviceEntry speaker;
    const bool echo = echo_test_ && CurrentDevice(DeviceKind::kSpeaker, &speaker);
    std::string error;
    const int interval = LevelInterval();
    if (!monitor_.Start(
            microphone, echo ? &speaker : nullptr, std::move(on_packet), interval,
            GainOf(DeviceKind::kMicrophone),
            [self](unsigned level) {
                if (auto core = self.lock(); core && core->microphone_heard_)
                    core->local_level_ = level;
            },
            [self](const std::string& message) {
                if (auto core = self.lock())
                    core->DeviceError(message);
            },
            &error))
        DeviceError(error);
}

void EngineCore::UpdateCamera()
{
    const bool send = SendingVideo();
    // Sending goes on behind a hidden window, while a preview alone needs a visible one. Both need
    // video and capture switched on.
    const bool needed = (send || (preview_ && LocalViewShown())) && video_enabled_ && capture_enabled_;
    UpdateViewFrames();
    DeviceEntry camera;
    if (!needed || !CurrentDevice(DeviceKind::kCamera, &camera)) {
        camera_.Stop();
        return;
    }
    // Device and format are not compared, so whoever changes either has to stop the camera first.
    if (camera_.Running() && camera_.Sending() == send)
        return;
    GstPipeline::PacketHandler on_packet;
    if (send)
        on_packet = [video = video_](const uint8_t* data, size_t size) { video->Send(data, size); };
    std::weak_ptr<EngineCore> self = weak_from_this();
    std::string error;
    if (!camera_.Start(
            camera, FormatOfProfile(video_profile_, video_swap_),
            [self](const QImage& frame, QSize source) {
                // If the engine is already going, the frame is answered with an empty size.
                auto core = self.lock();
                return core ? core->OnFrame(frame, source) : QSize();
            },
            std::move(on_packet),
            [self](const std::string& message) {
                if (auto core = self.lock())
                    core->DeviceError(message);
            },
            &error))
        DeviceError(error);
}

// Frames nobody sees are left out (the first after a preview starts is
// still awaited: its event counts it). A hidden view still gets them, so it
// has a recent one when it shows again.
void EngineCore::UpdateViewFrames()
{
    bool view = false;
    {
        // Released before the camera is told, so the frame thread never has to wait for a call
        // into the camera.
        std::lock_guard<std::mutex> lock(view_mutex_);
        view = local_view_ != nullptr;
    }
    camera_.SetFramesWanted(first_frame_pending_ || (render_enabled_ && view));
}

// On GStreamer's thread: never takes the engine's lock.
QSize EngineCore::OnFrame(const QImage& frame, QSize source)
{
    // The exchange lets exactly one frame after each preview start report itself, even if frames
    // overlap.
    if (first_frame_pending_.exchange(false)) {
        // Posted because the update needs mutex_, which must not be waited for here: the camera is
        // stopped with it held. With the flag cleared, further frames may no longer be wanted.
        PostFrom(weak_from_this(), [](EngineCore& core) {
            Lock lock(core.mutex_);
            core.UpdateViewFrames();
        });
        const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - preview_started_)
                                                 .count());
        // The size reported is the source's and not that of the frame handed over for showing.
        const int width = source.width();
        const int height = source.height();
        Emit([width, height, elapsed](IRtcEngineEventHandler& h) {
            h.OnFirstLocalVideoFrame(width, height, elapsed);
        });
    }
    if (!render_enabled_)
        return {};
    std::lock_guard<std::mutex> lock(view_mutex_);
    return VideoView::Show(local_view_, frame, source);
}

// --- diagnostics ---

bool EngineCore::PreviewRunning() const
{
    Lock lock(mutex_);
    // True for a camera that runs for sending as well, not just for a preview.
    return camera_.Running();
}

bool EngineCore::RecordingRunning() const
{
    Lock lock(mutex_);
    return recorder_.Running();
}

bool EngineCore::SpeakerTestRunning() const
{
    Lock lock(mutex_);
    return speaker_test_.Running();
}

unsigned EngineCore::LocalUid() const
{
    Lock lock(mutex_);
    // Gives the uid from the moment a join is accepted, before it has succeeded, and 0 outside a
    // call.
    return in_call_ ? uid_ : 0;
}

int EngineCore::AudioPort() const
{
    Lock lock(mutex_);
    // 0 means that no audio channel is open.
    return audio_ && audio_->IsOpen() ? audio_->Local().port : 0;
}

std::vector<unsigned> EngineCore::AudioReceivers() const
{
    Lock lock(mutex_);
    std::vector<unsigned> uids;
    if (audio_)
        audio_->ForEachReceiver([&uids](uint32_t uid, MediaReceiver&) { uids.push_back(uid); });
    return uids;
}

uint64_t EngineCore::DroppedAudioPackets() const
{
    Lock lock(mutex_);
    // The count belongs to the present channel, so it reads 0 when there is none.
    return audio_ ? audio_->Dropped() : 0;
}

}  // namespace velqo::rtcsdk
