#pragma once

#include "platform/rtcsdk/media_socket.h"
#include "platform/rtcsdk/rtcp_report.h"
#include "platform/rtcsdk/rtp_reception.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velqo::rtcsdk {

// What plays one member's media of one kind: it is fed that member's packets
// on the channel's socket thread.
class MediaReceiver {
public:
    virtual ~MediaReceiver() = default;
    virtual void Push(const uint8_t* data, size_t size) = 0;
    // A packet a link's jitter buffer put in order and timed.
    virtual void PushTimed(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point timed_at)
    {
        Push(data, size);
    }
};

// One kind of media (audio or video) in one call: the socket it travels on, the
// members' announced addresses for it, and a receiver per member. Packets go
// straight to each member (no server between them); a packet whose sender is
// not a member's announced address is dropped. RTCP's receiver reports
// share the socket: they are told apart before any RTP is counted or played.
class MediaChannel {
public:
    using Clock = std::chrono::steady_clock;

    // clock_rate: the RTP clock of this kind of media, for the jitter;
    // samples_of: how much of it a packet carries, where it is sound.
    explicit MediaChannel(int clock_rate = 0, RtpReception::SamplesOf samples_of = nullptr)
        : clock_rate_(clock_rate), samples_of_(samples_of)
    {
    }
    ~MediaChannel();
    MediaChannel(const MediaChannel&) = delete;
    MediaChannel& operator=(const MediaChannel&) = delete;

    bool Open(const std::string& host, int port, std::string* error);
    // Media links carry it instead of the socket: what Send gets goes to
    // send, each member's packets come through Deliver, and the links do
    // the reports. Members are known by uid alone.
    using LinkSender = std::function<void(const uint8_t* data, size_t size)>;
    void UseLinks(LinkSender send);
    bool Linked() const { return static_cast<bool>(link_sender_); }
    // uid's packet as its link received it (see MediaReceiver::PushTimed).
    void Deliver(uint32_t uid, const uint8_t* data, size_t size, Clock::time_point timed_at);
    // Frees every receiver, then the socket and its thread.
    void Close();
    bool IsOpen() const { return socket_.IsOpen() || Linked(); }
    MediaEndpoint Local() const { return socket_.Local(); }

    // uid's announced address: what we send goes there, what comes from
    // there is uid's and goes to its receiver (which may be null while it
    // cannot play). Replaces what uid had.
    void SetMember(uint32_t uid, const MediaEndpoint& address, std::unique_ptr<MediaReceiver> receiver);
    // Replaces uid's receiver; false when uid is no member.
    bool SetReceiver(uint32_t uid, std::unique_ptr<MediaReceiver> receiver);
    void RemoveMember(uint32_t uid);
    bool HasMember(uint32_t uid) const;
    std::vector<uint32_t> Members() const;

    // To every member.
    void Send(const uint8_t* data, size_t size);
    // Calls f for each member with a receiver, under the channel's lock.
    void ForEachReceiver(const std::function<void(uint32_t uid, MediaReceiver& receiver)>& f) const;

    // Each member's RTP reception since the previous call.
    std::map<uint32_t, RtpReception::Window> TakeReceptions();
    // Each member's last moment (RtpReception::Now).
    std::map<uint32_t, RtpReception::Moment> Moments() const;
    // Tells each member whose packets came in these windows what we
    // received of them (a receiver report from reporter).
    void SendReports(uint32_t reporter, const std::map<uint32_t, RtpReception::Window>& windows);
    // The latest report of each member on what we send, if it came after
    // since.
    std::map<uint32_t, ReportBlock> ReportsSince(Clock::time_point since) const;

    // Packets from unknown senders since the channel opened.
    uint64_t Dropped() const { return dropped_; }

private:
    struct Member {
        MediaEndpoint address;
        MediaSocket::Destination destination;  // the address, made once
        std::unique_ptr<MediaReceiver> receiver;
        RtpReception reception;
        std::optional<ReportBlock> report;  // on what we send
        Clock::time_point reported_at;
    };

    void ForgetSender(const MediaEndpoint& address, uint32_t uid);
    void OnPacket(const MediaEndpoint& from, const uint8_t* data, size_t size);
    // Under the lock.
    void OnRtcp(Member& member, const uint8_t* data, size_t size);

    const int clock_rate_;
    const RtpReception::SamplesOf samples_of_;
    MediaSocket socket_;
    LinkSender link_sender_;
    mutable std::mutex mutex_;
    std::map<uint32_t, Member> members_;
    std::map<MediaEndpoint, uint32_t> senders_;
    std::atomic<uint64_t> dropped_{0};
    // The source of the RTP we send (reports on others are not ours).
    std::atomic<bool> sending_{false};
    std::atomic<uint32_t> sent_source_{0};
};

}  // namespace velqo::rtcsdk
