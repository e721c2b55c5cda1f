/*
 * Carries one kind of media between this side and the members of a call, over its own socket or
 * over links. From the socket, OnPacket turns the sender's address into a uid through senders_,
 * finds the member, and either reads a receiver report or counts the packet and plays it; Deliver
 * comes in by uid and skips the address. mutex_ guards both maps and is held while a receiver
 * takes a packet, so a receiver is never replaced in the middle of one. Replaced receivers are
 * destroyed after the lock is released, because stopping one may take time.
 */
#include "platform/rtcsdk/media_channel.h"

#include "platform/rtcsdk/rtp_header.h"

#include <algorithm>

namespace velqo::rtcsdk {

namespace {

ReportBlock BlockOf(const RtpReception::Window& window)
{
    ReportBlock block;
    block.source = window.source;
    // The loss is in 256ths: 95 received of 100 expected gives 5 * 256 / 100 = 12. A total loss
    // would give 256 and is held to 255. Duplicates can bring received above expected; the test
    // keeps the unsigned difference from wrapping.
    if (window.expected > 0 && window.received < window.expected)
        block.fraction_lost = static_cast<uint8_t>(
            std::min<uint64_t>(255, uint64_t{window.expected - window.received} * 256 / window.expected));
    // The report has 24 signed bits for this count.
    block.cumulative_lost =
        static_cast<int32_t>(std::clamp<int64_t>(window.cumulative_lost, -0x800000, 0x7FFFFF));
    block.highest_sequence = window.highest_sequence;
    block.jitter = window.jitter;
    return block;
}

}  // namespace

MediaChannel::~MediaChannel()
{
    // Needed here: mutex_ and the maps are destroyed before socket_, whose thread uses them until
    // it is joined.
    Close();
}

bool MediaChannel::Open(const std::string& host, int port, std::string* error)
{
    // Drops the members of an earlier opening too, so SetMember comes after Open.
    Close();
    dropped_ = 0;
    sending_ = false;
    return socket_.Open(
        host, port,
        [this](const MediaEndpoint& from, const uint8_t* data, size_t size) { OnPacket(from, data, size); },
        error);
}

void MediaChannel::UseLinks(LinkSender send)
{
    // Members set before this call are gone after it. link_sender_ is read without the lock, so it
    // is set before other threads send.
    Close();
    link_sender_ = std::move(send);
}

void MediaChannel::Deliver(uint32_t uid, const uint8_t* data, size_t size, Clock::time_point timed_at)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto member = members_.find(uid);
    if (member == members_.end()) {
        ++dropped_;
        return;
    }
    // Counted even while the member has no receiver, so its reception figures do not depend on
    // playing.
    member->second.reception.Count(data, size);
    if (member->second.receiver)
        member->second.receiver->PushTimed(data, size, timed_at);
}

void MediaChannel::Close()
{
    std::map<uint32_t, Member> members;
    {
        // From here until the socket closes, its thread finds no sender and only counts packets as
        // dropped.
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
    // Declared outside the locked block, so the old receiver dies after the lock is free and the
    // socket thread is not held up.
    std::unique_ptr<MediaReceiver> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Member& member = members_[uid];
        // Before the address is overwritten: otherwise packets from the old one would still count
        // as uid's.
        ForgetSender(member.address, uid);
        member.address = address;
        member.destination = MediaSocket::DestinationOf(address);
        // A fresh count, so the jump to another stream's numbering is not taken for loss.
        member.reception = RtpReception(clock_rate_, samples_of_);
        member.report.reset();  // of the path it had
        old = std::move(member.receiver);
        member.receiver = std::move(receiver);
        senders_[address] = uid;
    }
}

bool MediaChannel::SetReceiver(uint32_t uid, std::unique_ptr<MediaReceiver> receiver)
{
    // Declared before the lock, so it is destroyed after the lock is released.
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
    // Takes the member out of the map, so its receiver is destroyed past the locked block.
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
    if (size >= rtp_header::kSize && !rtcp::IsRtcp(data, size)) {
        // Stored before sending_ is set: OnRtcp, once it sees sending_, reads a source that is
        // really ours.
        sent_source_ = rtp_header::Source(data);
        sending_ = true;
    }
    if (link_sender_)
        return link_sender_(data, size);
    // Kept from packet to packet: no allocation for each. Sent outside the
    // lock the socket's reading thread takes.
    thread_local std::vector<MediaSocket::Destination> targets;
    // Shared by all channels that send on this thread, so it may hold another call's targets;
    // clearing keeps the memory.
    targets.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : members_)
            targets.push_back(entry.second.destination);
    }
    // A failed send to one member does not keep the packet from the rest.
    for (const MediaSocket::Destination& target : targets)
        socket_.SendTo(target, data, size);
}

void MediaChannel::ForEachReceiver(const std::function<void(uint32_t uid, MediaReceiver& receiver)>& f) const
{
    // Held while f runs: f must not call a method here that locks, or it waits for itself, and
    // incoming packets wait for f.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [uid, member] : members_)
        if (member.receiver)
            f(uid, *member.receiver);
}

std::map<uint32_t, RtpReception::Window> MediaChannel::TakeReceptions()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<uint32_t, RtpReception::Window> windows;
    // Take starts a new window, so two callers would each see only part of the reception.
    for (auto& [uid, member] : members_)
        windows[uid] = member.reception.Take();
    return windows;
}

std::map<uint32_t, RtpReception::Moment> MediaChannel::Moments() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<uint32_t, RtpReception::Moment> moments;
    // Unlike TakeReceptions this leaves the windows running.
    for (const auto& [uid, member] : members_)
        moments[uid] = member.reception.Now();
    return moments;
}

void MediaChannel::SendReports(uint32_t reporter, const std::map<uint32_t, RtpReception::Window>& windows)
{
    if (link_sender_)
        return;
    // Built under the lock, sent after it, as in Send.
    std::vector<std::pair<MediaSocket::Destination, std::vector<uint8_t>>> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [uid, window] : windows) {
            auto member = members_.find(uid);
            // Skips a member that left after the windows were taken, and one with nothing to
            // report on. Each remaining member gets a packet with a single block, about its own
            // stream.
            if (member == members_.end() || window.expected == 0)
                continue;
            ReceiverReport report;
            report.reporter = reporter;
            report.blocks.push_back(BlockOf(window));
            reports.emplace_back(member->second.destination, rtcp::Build(report));
        }
    }
    for (const auto& [address, packet] : reports)
        socket_.SendTo(address, packet.data(), packet.size());
}

std::map<uint32_t, ReportBlock> MediaChannel::ReportsSince(Clock::time_point since) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<uint32_t, ReportBlock> reports;
    for (const auto& [uid, member] : members_)
        if (member.report && member.reported_at >= since)
            reports[uid] = *member.report;
    return reports;
}

// Two members may announce one address (the later one has it): only uid's
// own claim goes.
void MediaChannel::ForgetSender(const MediaEndpoint& address, uint32_t uid)
{
    // If uids 1 and 2 announced the same address, the entry says 2; removing 1 leaves it, and
    // packets from there still reach 2.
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
    if (rtcp::IsRtcp(data, size)) {
        OnRtcp(member->second, data, size);
        return;
    }
    member->second.reception.Count(data, size);
    if (member->second.receiver)
        member->second.receiver->Push(data, size);
}

// Other RTCP (none is sent here) and reports on streams not ours are left.
void MediaChannel::OnRtcp(Member& member, const uint8_t* data, size_t size)
{
    const std::optional<ReceiverReport> report = rtcp::Parse(data, size);
    // Until the first RTP goes out sent_source_ is just 0, and a block about source 0 would pass
    // for ours.
    if (!report || !sending_)
        return;
    for (const ReportBlock& block : report->blocks)
        if (block.source == sent_source_) {
            member.report = block;
            // Local arrival time, which ReportsSince compares with its limit.
            member.reported_at = Clock::now();
        }
}

}  // namespace velqo::rtcsdk
