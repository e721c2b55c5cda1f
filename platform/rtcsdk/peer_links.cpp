/*
 * Keeps a WebRtcLink per member and routes between them, the broker's messages and the media
 * pipelines. Receive sorts what a peer sends into restarts, key frame requests, reports and
 * signalling for the link, while Send hands our RTP to the links. One mutex guards the maps;
 * methods copy out the shared pointers they need and call the links after releasing it. Restarts
 * run through StartAgain, where the smaller uid replaces the link and the larger one asks for
 * that.
 */
#include "platform/rtcsdk/peer_links.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

// What may wait for a link that never comes.
constexpr size_t kMaxWaiting = 64;
// A peer's request for a key frame by message (ours go in the link's
// control packets).
constexpr char kKeyFrameRequest[] = R"({"type":"key-frame"})";
// Serves both as the type in ReportText and as the text Receive searches for, so the two sides
// must agree on it.
constexpr char kReceiverReport[] = "receiver-report";
// The offerer starts the link again from scratch (the other follows), or is
// asked to.
constexpr char kRestart[] = R"({"type":"restart"})";
constexpr char kRestartRequest[] = R"({"type":"restart-request"})";
// A peer's report older than this says nothing of now.
constexpr auto kReportLifetime = std::chrono::seconds(3);

}  // namespace

PeerLinks::PeerLinks(uint32_t own_uid, IceServers servers, SignalSender send, PacketSink sink,
                     std::function<void()> on_key_frame, std::function<void(uint32_t uid)> on_relay_missing)
    : own_uid_(own_uid),
      servers_(std::move(servers)),
      send_(std::move(send)),
      sink_(std::move(sink)),
      on_key_frame_(std::move(on_key_frame)),
      on_relay_missing_(std::move(on_relay_missing))
{
}

PeerLinks::~PeerLinks()
{
    CloseAll();
}

// Publishes the link in the map before starting it, and takes it out again through Stop if the
// start fails. When uid already has a link, that one stays untouched, the new object is dropped
// and the result is true.
bool PeerLinks::Open(uint32_t uid, std::string* error)
{
    std::vector<std::string> waiting;
    auto link = std::make_shared<WebRtcLink>();
    link->OnKeyFrameAsked(on_key_frame_);
    if (on_relay_missing_)
        link->OnRelayMissing([missing = on_relay_missing_, uid] { missing(uid); });
    IceServers servers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (links_.count(uid) > 0)
            return true;
        // Taken under the same lock that enters the link: Receive queues only while there is no
        // link, so no message can land in the queue after this and be left behind.
        waiting.swap(waiting_[uid]);
        waiting_.erase(uid);
        links_[uid] = link;
        // An existing entry is kept, so a link opened by a restart goes on with its restart
        // history instead of beginning afresh.
        heals_.try_emplace(uid, LinkHeal::Clock::now());
        servers = servers_;
    }
    // The first argument makes the smaller uid the offerer: between 3 and 7, member 3 offers. The
    // callbacks hold copies of send_ and sink_ and do not refer to this object.
    const bool started = link->Start(
        own_uid_ < uid, servers, [send = send_, uid](const std::string& message) { send(uid, message); },
        [sink = sink_, uid](const std::string& kind, const uint8_t* data, size_t size,
                            std::chrono::steady_clock::time_point timed_at) {
            sink(uid, kind, data, size, timed_at);
        },
        nullptr, error);
    if (!started) {
        Stop(uid);
        return false;
    }
    // Handed over in the order they came, and only once the link has started.
    for (const std::string& message : waiting)
        link->Receive(message);
    return true;
}

void PeerLinks::Close(uint32_t uid)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Goes before Stop, which would otherwise note a restart; a later Open for this uid then
        // begins with a new LinkHeal.
        heals_.erase(uid);
    }
    Stop(uid);
}

void PeerLinks::Stop(uint32_t uid)
{
    std::shared_ptr<WebRtcLink> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted even when uid has no link, since this comes before the lookup below.
        if (auto heal = heals_.find(uid); heal != heals_.end())
            heal->second.Restarted(LinkHeal::Clock::now());
        auto it = links_.find(uid);
        // Queued messages and stored reports belong to the link that ends here, and the next one
        // must not inherit them.
        waiting_.erase(uid);
        peer_reports_.erase({uid, "audio"});
        peer_reports_.erase({uid, "video"});
        if (it == links_.end())
            return;
        link = std::move(it->second);
        links_.erase(it);
    }
    link->Stop();
}

void PeerLinks::CloseAll()
{
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        links.swap(links_);
        waiting_.clear();
        heals_.clear();
    }
    for (auto& [uid, link] : links)
        link->Stop();
}

bool PeerLinks::Has(uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return links_.count(uid) > 0;
}

bool PeerLinks::Connected(uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find(uid);
    return it != links_.end() && it->second->Connected();
}

bool PeerLinks::DropRelays(uint32_t uid)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = links_.find(uid);
        // With relay_only there would be no path left without relays, and a connected link has no
        // need of the change.
        if (servers_.relay_only || it == links_.end() || it->second->Connected())
            return false;
        // Affects links opened from now on, for every member; links already running keep the
        // servers they were started with.
        servers_.turn.clear();
    }
    // Must run after the lock is released: it can reach Stop and Open, which take the same
    // non-recursive mutex.
    StartAgain(uid);
    return true;
}

void PeerLinks::RestartAll()
{
    // The uids are copied first because StartAgain may erase from links_ and insert into it, which
    // the loop over the map would not survive.
    std::vector<uint32_t> uids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [uid, link] : links_)
            uids.push_back(uid);
    }
    for (uint32_t uid : uids)
        StartAgain(uid);
}

void PeerLinks::LinkAgain(uint32_t uid)
{
    // Nothing is sent from the larger uid, because Receive acts on this message only where the
    // receiver's uid is the larger.
    if (own_uid_ < uid)
        send_(uid, kRestart);
}

std::vector<uint32_t> PeerLinks::StartAgainWhereDown(LinkHeal::Clock::time_point now)
{
    std::vector<uint32_t> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [uid, link] : links_) {
            // A link without a LinkHeal entry is passed over. The due ones are only collected
            // here, since starting them again needs the mutex.
            auto heal = heals_.find(uid);
            if (heal != heals_.end() && heal->second.Due(link->Connected(), now))
                due.push_back(uid);
        }
    }
    for (uint32_t uid : due)
        StartAgain(uid);
    return due;
}

// Between 3 and 7, member 3 restarts directly. Member 7 sends a request instead and keeps its link
// until 3 answers with a restart message, which its own Receive then acts on.
void PeerLinks::StartAgain(uint32_t uid)
{
    if (own_uid_ < uid)
        Restart(uid);
    else
        send_(uid, kRestartRequest);
}

// The order matters: the peer has to hear of the restart before the new link's offer, or that
// offer would go to its old link. Stop must precede Open, which returns early while uid still has
// a link. The error text is not passed on.
void PeerLinks::Restart(uint32_t uid)
{
    send_(uid, kRestart);
    Stop(uid);
    std::string error;
    Open(uid, &error);
}

// Returns a value only for a video report. Everything else is dealt with here, queued or given to
// the link, and yields nullopt.
std::optional<PeerLinks::Reception> PeerLinks::Receive(uint32_t uid, const std::string& message)
{
    if (message == kRestart || message == kRestartRequest) {
        // Without a link there is nothing to start again, so the message is dropped rather than
        // queued.
        if (!Has(uid))
            return std::nullopt;
        // Each message counts only in its own direction, a request at the smaller uid and a
        // restart at the larger; from the wrong side it is ignored. This keeps both members from
        // restarting at once.
        if (message == kRestartRequest && own_uid_ < uid) {
            Restart(uid);
        } else if (message == kRestart && own_uid_ > uid) {
            // The offer of the new link follows.
            Stop(uid);
            std::string error;
            Open(uid, &error);
        }
        return std::nullopt;
    }
    // Compared as whole text, so the same JSON with other spacing would go on to the link as
    // signalling.
    if (message == kKeyFrameRequest) {
        if (on_key_frame_ && Has(uid))
            on_key_frame_();
        return std::nullopt;
    }
    // A cheap search spares other messages the parsing. It is not proof: unless type and kind fit
    // as well, the message goes on to the link below.
    if (message.find(kReceiverReport) != std::string::npos) {
        const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(message)).object();
        const std::string kind = report.value(QStringLiteral("kind")).toString().toStdString();
        if (report.value(QStringLiteral("type")).toString() == QLatin1String(kReceiverReport) &&
            (kind == "audio" || kind == "video")) {
            Reception reception;
            // The values come from the peer, so they are forced into range: a loss of 1.4 becomes
            // 1. Missing or mistyped fields read as 0 or false.
            reception.fraction_lost = std::clamp(report.value(QStringLiteral("lost")).toDouble(), 0.0, 1.0);
            reception.received_bps = std::max<int64_t>(
                0, static_cast<int64_t>(report.value(QStringLiteral("received_bps")).toDouble()));
            reception.queue_delay_s =
                std::clamp(report.value(QStringLiteral("queue_delay_s")).toDouble(), 0.0, 60.0);
            reception.at_once = report.value(QStringLiteral("at_once")).toBool();
            reception.steep = report.value(QStringLiteral("steep")).toBool();
            reception.sign = report.value(QStringLiteral("sign")).toBool();
            reception.sign_taken_back = report.value(QStringLiteral("sign_taken_back")).toBool();
            reception.paused = report.value(QStringLiteral("paused")).toBool();
            reception.way_clear = report.value(QStringLiteral("way_clear")).toBool();
            std::lock_guard<std::mutex> lock(mutex_);
            // An answer tells nothing of what came of our video.
            if (!reception.way_clear)
                peer_reports_[{uid, kind}] = {reception, std::chrono::steady_clock::now()};
            // An audio report is only stored, for Reports to pick up; the caller gets video alone.
            if (kind == "video")
                return reception;
            return std::nullopt;
        }
    }
    std::shared_ptr<WebRtcLink> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = links_.find(uid);
        if (it == links_.end()) {
            std::vector<std::string>& waiting = waiting_[uid];
            // Once 64 wait, later messages are dropped and the earliest kept.
            if (waiting.size() < kMaxWaiting)
                waiting.push_back(message);
            return std::nullopt;
        }
        link = it->second;
    }
    link->Receive(message);
    return std::nullopt;
}

void PeerLinks::Send(const std::string& kind, const uint8_t* data, size_t size)
{
    // The copied pointers keep each link alive through the sending, even if another thread removes
    // it from the map meanwhile.
    std::vector<std::shared_ptr<WebRtcLink>> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [uid, link] : links_)
            links.push_back(link);
    }
    for (const auto& link : links)
        link->Send(kind, data, size);
}

std::shared_ptr<WebRtcLink> PeerLinks::LinkOf(uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find(uid);
    return it == links_.end() ? nullptr : it->second;
}

void PeerLinks::RequestKeyFrame(uint32_t uid)
{
    if (const std::shared_ptr<WebRtcLink> link = LinkOf(uid))
        link->RequestKeyFrame();
}

// Flags are written only when true, which Receive reads back correctly because an absent field
// counts as false there.
std::string PeerLinks::ReportText(const std::string& kind, const Reception& reception)
{
    QJsonObject report{{QStringLiteral("type"), QString::fromLatin1(kReceiverReport)},
                       {QStringLiteral("kind"), QString::fromStdString(kind)},
                       {QStringLiteral("lost"), reception.fraction_lost},
                       {QStringLiteral("received_bps"), static_cast<double>(reception.received_bps)},
                       {QStringLiteral("queue_delay_s"), reception.queue_delay_s}};
    if (reception.at_once)
        report.insert(QStringLiteral("at_once"), true);
    if (reception.steep)
        report.insert(QStringLiteral("steep"), true);
    if (reception.sign)
        report.insert(QStringLiteral("sign"), true);
    if (reception.sign_taken_back)
        report.insert(QStringLiteral("sign_taken_back"), true);
    if (reception.paused)
        report.insert(QStringLiteral("paused"), true);
    if (reception.way_clear)
        report.insert(QStringLiteral("way_clear"), true);
    return QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString();
}

void PeerLinks::SendReceiverReport(uint32_t uid, const std::string& kind, const Reception& reception)
{
    if (Has(uid))
        send_(uid, ReportText(kind, reception));
}

void PeerLinks::RefreshReports()
{
    for (const auto& [uid, link] : AllLinks())
        link->RefreshReports();
}

std::map<uint32_t, std::shared_ptr<WebRtcLink>> PeerLinks::AllLinks() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return links_;
}

void PeerLinks::NoteQueue(uint32_t uid)
{
    if (const std::shared_ptr<WebRtcLink> link = LinkOf(uid))
        link->NoteQueue();
}

void PeerLinks::SetCalm(bool calm)
{
    for (const auto& [uid, link] : AllLinks())
        link->SetCalm(calm);
}

bool PeerLinks::Troubled()
{
    for (const auto& [uid, link] : AllLinks())
        if (link->Troubled())
            return true;
    return false;
}

// Takes links and peer reports in one locked step, then asks the links outside the lock. Only
// current links appear in the result, whether or not anything was reported for them.
std::map<uint32_t, SendReport> PeerLinks::Reports(const std::string& kind)
{
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> links;
    std::map<uint32_t, PeerReport> peer_reports;
    const auto fresh = std::chrono::steady_clock::now() - kReportLifetime;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        links = links_;
        // A report that came 2 s ago is used, one of 4 s ago is left out.
        for (const auto& [key, report] : peer_reports_)
            if (key.second == kind && report.at > fresh)
                peer_reports[key.first] = report;
    }
    std::map<uint32_t, SendReport> reports;
    for (const auto& [uid, link] : links) {
        SendReport report = link->ReportOf(kind);
        auto own = peer_reports.find(uid);
        if (own != peer_reports.end()) {
            report.received_bps = own->second.reception.received_bps;
            report.queue_delay_s = own->second.reception.queue_delay_s;
            report.peer_fraction_lost = own->second.reception.fraction_lost;
            report.peer_report_at = own->second.at;
        }
        // The link has no report of its own for this kind, so the peer's loss stands in for it.
        // The peer's message carries no round trip, which is why that is borrowed from the other
        // kind.
        if (!report.reported && own != peer_reports.end()) {
            report.reported = true;
            report.fraction_lost = own->second.reception.fraction_lost;
            // One path carries both kinds.
            const SendReport other = link->ReportOf(kind == "video" ? "audio" : "video");
            report.round_trip_s = other.round_trip_s;
            // The mark goes along with the value, so that a reader comparing marks can tell a new
            // measurement from a repeated one.
            report.round_trip_mark = other.round_trip_mark;
        }
        reports[uid] = report;
    }
    return reports;
}

}  // namespace velqo::rtcsdk
