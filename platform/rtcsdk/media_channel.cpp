#include "platform/rtcsdk/media_channel.h"

namespace velqo::rtcsdk {

MediaChannel::~MediaChannel()
{
    Close();
}

bool MediaChannel::Open(const std::string& host, int port, std::string* error)
{
    Close();
    dropped_ = 0;
    return socket_.Open(
        host, port,
        [this](const MediaEndpoint& from, const uint8_t* data, size_t size) { OnPacket(from, data, size); },
        error);
}

void MediaChannel::Close()
{
    std::map<uint32_t, Member> members;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        members.swap(members_);
        senders_.clear();
    }
    members.clear();  // pipelines stop outside the lock the socket thread takes
    socket_.Close();
}

void MediaChannel::SetMember(uint32_t uid, const MediaEndpoint& address,
                             std::unique_ptr<MediaReceiver> receiver)
{
    std::unique_ptr<MediaReceiver> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Member& member = members_[uid];
        ForgetSender(member.address, uid);
        member.address = address;
        member.reception = RtpReception();
        old = std::move(member.receiver);
        member.receiver = std::move(receiver);
        senders_[address] = uid;
    }
}

bool MediaChannel::SetReceiver(uint32_t uid, std::unique_ptr<MediaReceiver> receiver)
{
    std::unique_ptr<MediaReceiver> old;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = members_.find(uid);
    if (it == members_.end())
        return false;
    old = std::move(it->second.receiver);
    it->second.receiver = std::move(receiver);
    return true;
}

void MediaChannel::RemoveMember(uint32_t uid)
{
    Member gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = members_.find(uid);
        if (it == members_.end())
            return;
        gone = std::move(it->second);
        ForgetSender(gone.address, uid);
        members_.erase(it);
    }
}

bool MediaChannel::HasMember(uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return members_.count(uid) > 0;
}

std::vector<uint32_t> MediaChannel::Members() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint32_t> uids;
    for (const auto& entry : members_)
        uids.push_back(entry.first);
    return uids;
}

void MediaChannel::Send(const uint8_t* data, size_t size)
{
    std::vector<MediaEndpoint> targets;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : members_)
            targets.push_back(entry.second.address);
    }
    for (const MediaEndpoint& target : targets)
        socket_.SendTo(target, data, size);
}

void MediaChannel::ForEachReceiver(const std::function<void(uint32_t uid, MediaReceiver& receiver)>& f) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [uid, member] : members_)
        if (member.receiver)
            f(uid, *member.receiver);
}

std::map<uint32_t, RtpReception::Window> MediaChannel::TakeReceptions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<uint32_t, RtpReception::Window> windows;
    for (auto& [uid, member] : members_)
        windows[uid] = member.reception.Take();
    return windows;
}

// Two members may announce one address (the later one has it): only uid's
// own claim goes.
void MediaChannel::ForgetSender(const MediaEndpoint& address, uint32_t uid)
{
    auto sender = senders_.find(address);
    if (sender != senders_.end() && sender->second == uid)
        senders_.erase(sender);
}

void MediaChannel::OnPacket(const MediaEndpoint& from, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto sender = senders_.find(from);
    if (sender == senders_.end()) {
        ++dropped_;
        return;
    }
    auto member = members_.find(sender->second);
    if (member == members_.end())
        return;
    member->second.reception.Count(data, size);
    if (member->second.receiver)
        member->second.receiver->Push(data, size);
}

}  // namespace velqo::rtcsdk
