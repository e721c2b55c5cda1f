#include "platform/rtcsdk/peer_links.h"

namespace velqo::rtcsdk {

namespace {

// What may wait for a link that never comes.
constexpr size_t kMaxWaiting = 64;

}  // namespace

PeerLinks::PeerLinks(uint32_t own_uid, IceServers servers, SignalSender send, PacketSink sink)
    : own_uid_(own_uid), servers_(std::move(servers)), send_(std::move(send)), sink_(std::move(sink))
{
}

PeerLinks::~PeerLinks()
{
    CloseAll();
}

bool PeerLinks::Open(uint32_t uid, std::string* error)
{
    std::vector<std::string> waiting;
    auto link = std::make_shared<WebRtcLink>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (links_.count(uid) > 0)
            return true;
        waiting.swap(waiting_[uid]);
        waiting_.erase(uid);
        links_[uid] = link;
    }
    const bool started = link->Start(
        own_uid_ < uid, servers_, [send = send_, uid](const std::string& message) { send(uid, message); },
        [sink = sink_, uid](const std::string& kind, const uint8_t* data, size_t size) {
            sink(uid, kind, data, size);
        },
        nullptr, error);
    if (!started) {
        Close(uid);
        return false;
    }
    for (const std::string& message : waiting)
        link->Receive(message);
    return true;
}

void PeerLinks::Close(uint32_t uid)
{
    std::shared_ptr<WebRtcLink> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = links_.find(uid);
        waiting_.erase(uid);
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

void PeerLinks::Receive(uint32_t uid, const std::string& message)
{
    std::shared_ptr<WebRtcLink> link;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = links_.find(uid);
        if (it == links_.end()) {
            std::vector<std::string>& waiting = waiting_[uid];
            if (waiting.size() < kMaxWaiting)
                waiting.push_back(message);
            return;
        }
        link = it->second;
    }
    link->Receive(message);
}

void PeerLinks::Send(const std::string& kind, const uint8_t* data, size_t size)
{
    std::vector<std::shared_ptr<WebRtcLink>> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [uid, link] : links_)
            links.push_back(link);
    }
    for (const auto& link : links)
        link->Send(kind, data, size);
}

std::map<uint32_t, SendReport> PeerLinks::Reports(const std::string& kind)
{
    std::map<uint32_t, std::shared_ptr<WebRtcLink>> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        links = links_;
    }
    std::map<uint32_t, SendReport> reports;
    for (const auto& [uid, link] : links) {
        link->RefreshReports();
        reports[uid] = link->ReportOf(kind);
    }
    return reports;
}

}  // namespace velqo::rtcsdk
