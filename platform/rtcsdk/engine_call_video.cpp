// The engine's part of the call's video: what the camera sends, one
// receiver per member and the windows they draw in. Under the engine's lock
// unless said otherwise.
#include "platform/rtcsdk/engine_core.h"
#include "platform/rtcsdk/video_receiver.h"

namespace velqo::rtcsdk {

namespace {

constexpr char kVideo[] = "video";

}  // namespace

// Every condition must hold, so a single switch turned off, a closed channel or the audience role
// stops the video. Nothing is cached: after changing one of these members, ask again.
bool EngineCore::SendingVideo() const
{
    return joined_ && video_ && video_->IsOpen() && video_enabled_ && capture_enabled_ && send_video_ &&
           !local_video_muted_ && client_role_ != kRoleAudience;
}

// Hidden while the member says its video is off, or we muted it.
bool EngineCore::VideoHiddenOf(uint32_t uid) const
{
    // A uid without an entry counts as not muted by us; find also keeps this const lookup from
    // adding one.
    auto muted = remote_video_muted_.find(uid);
    return video_muted_members_.count(uid) > 0 || (muted != remote_video_muted_.end() && muted->second);
}

void EngineCore::ApplyVideoVisibility()
{
    if (!video_)
        return;
    // Sets the flag afresh on every receiver, so repeating it does no harm. The cast relies on the
    // video channel being given receivers from MakeVideoReceiver alone.
    video_->ForEachReceiver([this](uint32_t uid, MediaReceiver& receiver) {
        static_cast<VideoReceiver&>(receiver).SetHidden(VideoHiddenOf(uid));
    });
}

std::unique_ptr<MediaReceiver> EngineCore::MakeVideoReceiver(uint32_t uid)
{
    auto receiver = std::make_unique<VideoReceiver>();
    receiver->SetTimed(links_ != nullptr);
    // Key frames are requested over the member's link, so a receiver on plain sockets gets no
    // handler. The weak pointer lets a late request lapse once the links are gone.
    if (links_)
        receiver->SetKeyFrameHandler([links = std::weak_ptr<PeerLinks>(links_), uid] {
            if (auto held = links.lock())
                held->RequestKeyFrame(uid);
        });
    std::weak_ptr<EngineCore> self = weak_from_this();
    // Copied so that the callback, which runs later and without the lock, does not read
    // joined_at_. The elapsed time it reports counts from this join.
    const auto since = joined_at_;
    std::string error;
    if (!receiver->Start(
            [self, uid, since](bool drawn, int width, int height) {
                auto core = self.lock();
                if (!core)
                    return;
                const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::steady_clock::now() - since)
                                                         .count());
                // The callback serves two events: drawn is false for the first decoded picture and
                // true for the first one shown. Just the decoded one is logged.
                if (!drawn)
                    core->Log("the video of " + std::to_string(uid) + " decoded: " + std::to_string(width) +
                              "x" + std::to_string(height));
                core->Emit([uid, drawn, width, height, elapsed](IRtcEngineEventHandler& h) {
                    if (drawn)
                        h.OnFirstRemoteVideoFrame(uid, width, height, elapsed);
                    else
                        h.OnFirstRemoteVideoDecoded(uid, width, height, elapsed);
                });
            },
            [self, uid](const std::string& message) {
                if (auto core = self.lock())
                    core->DeviceError("the video of " + std::to_string(uid) + " cannot show: " + message);
            },
            &error)) {
        DeviceError("the video of " + std::to_string(uid) + " cannot show: " + error);
        return nullptr;
    }
    // Views are kept by uid apart from the receivers, so one chosen earlier carries over to a
    // receiver made now or made again.
    auto view = remote_views_.find(uid);
    if (view != remote_views_.end())
        receiver->SetView(view->second);
    receiver->SetHidden(VideoHiddenOf(uid));
    return receiver;
}

// On the event loop, under the lock: a member's presence changed.
void EngineCore::UpdateMemberVideo(uint32_t uid, const MemberState& before, const MemberState& now)
{
    // Updated before the receiver is made below, since MakeVideoReceiver reads this set to decide
    // whether it starts hidden. A member that sends no video counts as muted.
    if (now.video_muted || !now.video)
        video_muted_members_.insert(uid);
    else
        video_muted_members_.erase(uid);
    if (!video_)
        return;
    const MediaEndpoint address = now.media.Of(kVideo);
    // Without links the announced address decides: a change from port 0 to 5004 makes a receiver,
    // and a change back to 0 removes it. An unchanged address leaves the running receiver alone.
    if (!video_->Linked() && !(address == before.media.Of(kVideo))) {
        if (address.port == 0)
            video_->RemoveMember(uid);
        else
            video_->SetMember(uid, address, MakeVideoReceiver(uid));
    }
    // Needed even when the address stayed the same, because the mute state may have changed.
    ApplyVideoVisibility();
}

void EngineCore::DetachRemoteViews()
{
    // Each view is detached before the map forgets it, as the map's entry is what Detach is given.
    for (auto& [uid, view] : remote_views_)
        VideoView::Detach(view);
    remote_views_.clear();
}

// --- diagnostics ---

int EngineCore::VideoPort() const
{
    // The diagnostics from here on take the lock themselves, unlike most functions above.
    Lock lock(mutex_);
    return video_ && video_->IsOpen() ? video_->Local().port : 0;
}

std::vector<unsigned> EngineCore::VideoReceivers() const
{
    Lock lock(mutex_);
    std::vector<unsigned> uids;
    if (video_)
        video_->ForEachReceiver([&uids](uint32_t uid, MediaReceiver&) { uids.push_back(uid); });
    return uids;
}

uint64_t EngineCore::DroppedVideoPackets() const
{
    Lock lock(mutex_);
    return video_ ? video_->Dropped() : 0;
}

uint64_t EngineCore::VideoFramesOf(unsigned uid) const
{
    Lock lock(mutex_);
    // Stays 0 for an unknown uid or a closed channel too, so 0 does not prove that the member has
    // a receiver.
    uint64_t frames = 0;
    if (video_)
        video_->ForEachReceiver([&](uint32_t each, MediaReceiver& receiver) {
            if (each == uid)
                frames = static_cast<VideoReceiver&>(receiver).Frames();
        });
    return frames;
}

void EngineCore::SetVideoSendLoss(double probability)
{
    Lock lock(mutex_);
    camera_.SetSendLoss(probability);
}

}  // namespace velqo::rtcsdk
