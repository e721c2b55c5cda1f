// The engine's media over links to the others (webrtcbin, ICE through
// address translation, DTLS-SRTP): one link per member carries both
// channels, and the offers, answers and candidates go through the call's
// pair messages. Under the engine's lock unless said otherwise.
#include "platform/rtcsdk/audio_rtp.h"
#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/rtc_errors.h"
#include "platform/rtcsdk/video_rtp.h"
#include "platform/sigsdk/way_tuning.h"

#include <QDateTime>
#include <QJsonObject>

namespace velqo::rtcsdk {

// A malformed value returns early and leaves the held credentials in place; an expired one clears
// them, so the two refusals differ in what the next call can use.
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

// Expiry is checked again here because credentials accepted earlier may have run out by the time
// the links open. The empty list leaves the call without relays, and the application gets a
// warning rather than an error.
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
        // The lock covers just the copy of links_. The copied shared pointer keeps the links alive
        // through DropRelays even if CloseMedia resets the member meanwhile.
        Lock lock(mutex_);
        links = links_;
    }
    if (links && links->DropRelays(uid))
        Log("the link to " + std::to_string(uid) + " starts again without the relay");
}

// The order matters: the channels come first because the sink captures them, then the links, and
// last UseLinks, whose senders capture the links. Callbacks that need the engine hold it weakly
// and post their work, so they neither extend its life nor wait for its lock on a link's thread.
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
    // Holds the two channels themselves, so an arriving packet reaches its receiver without
    // reading the engine's members. A kind other than "audio" goes to the video channel.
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
    rate_control_.Begin(std::chrono::steady_clock::now());
    audio_->UseLinks(
        [links = links_](const uint8_t* data, size_t size) { links->Send("audio", data, size); });
    // Counts the video bytes handed to the links in a counter shared with the rate control; sound
    // is not counted. Relaxed order is enough, since the counter is a plain sum that publishes no
    // other data.
    video_->UseLinks([links = links_, handed = rate_control_.Handed()](const uint8_t* data, size_t size) {
        handed->fetch_add(size, std::memory_order_relaxed);
        links->Send("video", data, size);
    });
    Log("media over links" + std::string(servers.relay_only ? ", relayed only" : ""));
}

// Present in the call: a link, and a receiver in each channel.
void EngineCore::UpdateMemberLink(uint32_t uid)
{
    // Runs at each presence change, so each step first checks what already exists. If Open fails,
    // no receivers are made for the member, and its next presence change tries again.
    if (!links_->Has(uid)) {
        std::string error;
        if (!links_->Open(uid, &error)) {
            Log("no media link to " + std::to_string(uid) + ": " + error);
            return;
        }
    }
    // The endpoint is empty because the packets travel over the link, not to an announced address.
    // HasMember keeps a receiver that is already playing from being replaced.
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
    // Receive runs without the engine's lock, on a copy that stays valid if the call closes. It
    // yields a reception just for some messages; the others end here.
    const std::optional<PeerLinks::Reception> word = links->Receive(uid, payload);
    if (!word)
        return;
    Lock lock(mutex_);
    // The call may have ended or been replaced while the lock was free. Comparing the pointers
    // keeps a report that belongs to earlier links out of the present call's rate control.
    if (links == links_ && !shut_down_ && in_call_)
        rate_control_.Told(uid, *word, std::chrono::steady_clock::now());
}

// links_ is null outside a call and in a call that uses plain sockets. This and the other
// functions here that go to links_ then return an empty result or do nothing, so callers need no
// check of their own.
std::map<uint32_t, SendReport> EngineCore::Reports(const std::string& kind)
{
    return links_ ? links_->Reports(kind) : std::map<uint32_t, SendReport>{};
}

EngineCore::Moments EngineCore::Sounds()
{
    return audio_ ? audio_->Moments() : Moments{};
}

EngineCore::Moments EngineCore::Pictures()
{
    return video_ ? video_->Moments() : Moments{};
}

void EngineCore::RefreshReports()
{
    if (links_)
        links_->RefreshReports();
}

void EngineCore::SetCalm(bool calm)
{
    if (links_)
        links_->SetCalm(calm);
}

bool EngineCore::Troubled()
{
    return links_ && links_->Troubled();
}

void EngineCore::NoteQueue(uint32_t uid)
{
    if (links_)
        links_->NoteQueue(uid);
}

// Goes to the camera whether or not there are links, as the sound settings below go to the
// monitor.
void EngineCore::SetVideoTarget(int bps)
{
    camera_.SetTargetBitrate(bps);
}

void EngineCore::SetVideoStep(const VideoStep& step)
{
    camera_.SetStep(step);
}

void EngineCore::SetSoundRate(int bps, int frame_ms)
{
    monitor_.SetBitrate(bps, frame_ms);
}

void EngineCore::SetSoundLoss(int percent)
{
    monitor_.SetExpectedLoss(percent);
}

void EngineCore::SendWord(uint32_t uid, const std::string& kind, const PeerLinks::Reception& word)
{
    if (links_)
        links_->SendReceiverReport(uid, kind, word);
}

void EngineCore::SetWayQueued(bool queued)
{
    sigsdk::WayTuning::OfThisMachine()->SetQueued(queued);
}

void EngineCore::StartInboundWatch()
{
    ScheduleInboundWatch(quality_generation_);
}

// Only while this call's links last: a task of an earlier call is dropped.
void EngineCore::RunAfter(std::chrono::milliseconds delay, std::function<void(RateTime now)> task)
{
    // The generation is read when the task is scheduled and compared when it runs: a task posted
    // under generation 4 is dropped once the member reads 5. The other checks cover a call that
    // ended without a new one. The task gets the time at which it runs, not the time it was
    // scheduled, and it runs under the lock.
    const uint64_t generation = quality_generation_;
    loop_.PostAfter(delay, [this, generation, task = std::move(task)] {
        Lock lock(mutex_);
        if (generation != quality_generation_ || shut_down_ || !in_call_ || !links_)
            return;
        task(std::chrono::steady_clock::now());
    });
}

bool EngineCore::VideoPaused() const
{
    // This and the two getters below take the lock themselves, because they read rate control
    // state that tasks on the event loop change.
    Lock lock(mutex_);
    return rate_control_.Now().Paused();
}

int EngineCore::VideoTargetBitrate() const
{
    Lock lock(mutex_);
    return rate_control_.Now().target_bps;
}

int EngineCore::VideoSentBitrate() const
{
    Lock lock(mutex_);
    return static_cast<int>(rate_control_.SentBps());
}

}  // namespace velqo::rtcsdk
