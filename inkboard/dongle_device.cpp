/*
 * Runs the USB receiver across several threads. Open launches a scan that opens the receiver; from
 * then on packets enter through OnPacket, wait in queue_ and are parsed in run, which passes
 * samples and states to the callback. Close stops the worker and the scan before the receiver is
 * closed. queue_mutex_ guards the queue and the loop flags, scan_mutex_ the scan's cancellation,
 * and close_mutex_ the request to hurry a closing.
 */
#include "inkboard/dongle_device.h"

#include "inkboard/dongle_timings.h"
#include "inkboard/handwrite_device_callback.h"
#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_packet.h"
#include "platform/pendriver/pen_receiver_library.h"

#include <chrono>

namespace velqo {

namespace {

constexpr int kReceiverMode = 10;
constexpr int kCommandQuiet = 11;
constexpr int kCommandListen = 9;

}  // namespace

DongleDevice::DongleDevice(HandwriteDeviceCallback* callback, QObject* parent)
    : QThread(parent), callback_(callback), settle_ms_(DongleTimings().settle_ms)
{
}

DongleDevice::~DongleDevice()
{
    // Off the worker, Close leaves a closing thread behind. It must be joined before closer_ is
    // destroyed, since destroying a joinable std::thread ends the program.
    Close();
    FinishClosing(false);
}

void DongleDevice::SetSettleDelay(int milliseconds)
{
    settle_ms_ = milliseconds;
}

void DongleDevice::SetTargetSize(int width, int height)
{
    GetPenReceiverLibrary()->SetTargetSize(width, height);
}

void DongleDevice::Open()
{
    bool start_loop = false;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        // A worker that has been told to quit counts as stopped even if its loop has not returned
        // yet. For a worker that goes on running this is false, which also keeps FinishClosing
        // from waiting for a loop that would not end.
        start_loop = !loop_running_ || quit_;
    }
    // A closing still under way, or a worker closing itself (the receiver
    // reported itself closed), ends first, without its quiet time.
    FinishClosing(start_loop);
    if (start_loop) {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        quit_ = false;
        // Emptied before the scan is launched below, so packets that arrive before the worker
        // starts are kept.
        queue_.clear();
        // Set here and not in run, so that a second Open before the thread gets going does not
        // start it again.
        loop_running_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(scan_mutex_);
        if (!scanning_) {
            // A finished scan thread stays joinable until joined, and a new thread can't be
            // assigned over it.
            if (scan_thread_.joinable())
                scan_thread_.join();
            scanning_ = true;
            cancel_scan_ = false;
            scan_thread_ = std::thread(&DongleDevice::ScanReceivers, this);
        }
    }
    if (start_loop)
        start();
}

void DongleDevice::Close()
{
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        quit_ = true;
    }
    queue_changed_.notify_all();
    CancelScan();
    ReportState(static_cast<int>(InkboardState::kDisconnecting));
    // Reached through ParsePacket. The worker can't wait for its own end, so it closes the
    // receiver here, and run returns afterwards because quit_ stays set.
    if (QThread::currentThread() == this) {
        CloseReceiver();
        return;
    }
    // A worker closing itself (the receiver reported itself closed) is cut
    // short too; the worker has ended once this returns, and the quit
    // request is withdrawn so that the next Open runs a fresh loop.
    FinishClosing(true);
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        quit_ = false;
        queue_.clear();
    }
    // FinishClosing has joined any earlier closing thread, which this assignment requires.
    closer_ = std::thread(&DongleDevice::CloseReceiver, this);
}

void DongleDevice::CloseReceiver()
{
    PenReceiverLibrary* library = GetPenReceiverLibrary();
    library->Open(receiver_mode_, nullptr, nullptr);
    library->SendReceiverCommand(kCommandQuiet);
    {
        std::unique_lock<std::mutex> lock(close_mutex_);
        // The predicate also catches a hurry_ set before the wait began, when the notification
        // alone would be missed.
        close_hurried_.wait_for(lock, std::chrono::milliseconds(settle_ms_.load()),
                                [this] { return hurry_; });
    }
    GetPenReceiverLibrary()->Close();
    ReportState(static_cast<int>(InkboardState::kDisconnected));
}

void DongleDevice::FinishClosing(bool with_worker)
{
    {
        std::lock_guard<std::mutex> lock(close_mutex_);
        hurry_ = true;
    }
    close_hurried_.notify_all();
    if (closer_.joinable())
        closer_.join();
    if (with_worker)
        wait();
    // Withdrawn only after the joins; cleared earlier, a closing that had not yet looked at it
    // would sleep its full time.
    std::lock_guard<std::mutex> lock(close_mutex_);
    hurry_ = false;
}

void DongleDevice::CancelScan()
{
    std::thread scan;
    {
        std::lock_guard<std::mutex> lock(scan_mutex_);
        cancel_scan_ = true;
        // The thread is moved out under the lock and joined outside it: Settle needs scan_mutex_
        // to wake, so joining with it held would deadlock. cancel_scan_ stays true until the next
        // Open, so a Settle entered later returns false at once.
        scan.swap(scan_thread_);
    }
    scan_cancelled_.notify_all();
    if (scan.joinable())
        scan.join();
}

// Waits for the receiver to settle; false when the scan is cancelled.
bool DongleDevice::Settle()
{
    std::unique_lock<std::mutex> lock(scan_mutex_);
    return !scan_cancelled_.wait_for(lock, std::chrono::milliseconds(settle_ms_.load()),
                                     [this] { return cancel_scan_; });
}

void DongleDevice::ScanReceivers()
{
    PenReceiverLibrary* library = GetPenReceiverLibrary();
    const int count = library->GetReceiverCount();
    if (count < 1) {
        scanning_ = false;
        ReportState(static_cast<int>(InkboardState::kNoDongle));
        return;
    }
    for (int index = 0; index < count; ++index) {
        PenReceiverInfo info{};
        if (GetPenReceiverLibrary()->GetReceiverInfo(index, &info)) {
            PenReceiverDetail detail{};
            GetPenReceiverLibrary()->GetReceiverDetail(index, &detail);
        }
    }
    GetPenReceiverLibrary()->SendReceiverCommand(kCommandQuiet);
    if (Settle()) {
        // Set before the receiver is opened, because run drops packets while the mode differs.
        receiver_mode_ = kReceiverMode;
        GetPenReceiverLibrary()->Open(kReceiverMode, &DongleDevice::OnPacket, this);
        GetPenReceiverLibrary()->Start();
        // A scan cancelled here leaves the receiver open without the listen command; CloseReceiver
        // closes it.
        if (Settle())
            GetPenReceiverLibrary()->SendReceiverCommand(kCommandListen);
    }
    scanning_ = false;
}

void DongleDevice::OnPacket(const unsigned char* packet, int length, void* context)
{
    // Packets of any other length are not the receiver's.
    if (!context || !packet || length != kPenPacketSize)
        return;
    static_cast<DongleDevice*>(context)->Enqueue(packet);
}

void DongleDevice::Enqueue(const unsigned char* packet)
{
    Packet copy;
    std::copy(packet, packet + kPenPacketSize, copy.begin());
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        queue_.push_back(copy);
    }
    // One wake-up is enough, as the worker alone waits on this condition.
    queue_changed_.notify_one();
}

void DongleDevice::run()
{
    for (;;) {
        std::deque<Packet> packets;
        {
            std::unique_lock<std::mutex> lock(queue_mutex_);
            queue_changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) {
                loop_running_ = false;
                return;
            }
            // The whole batch is taken at once and parsed without the lock. The library's thread
            // can go on queueing, and a Close made while parsing can take the same mutex.
            packets.swap(queue_);
        }
        for (const Packet& packet : packets) {
            // Checked before each packet, so the rest of a batch is dropped once a Close has
            // begun.
            if (QuitRequested())
                break;
            if (receiver_mode_ == kReceiverMode)
                ParsePacket(packet);
        }
        // Packets that arrive during this pause form the next batch.
        QThread::msleep(1);
    }
}

bool DongleDevice::QuitRequested()
{
    std::lock_guard<std::mutex> lock(queue_mutex_);
    return quit_;
}

void DongleDevice::ParsePacket(const Packet& packet)
{
    pen_info sample;
    // Samples are tried first; the first byte is looked at only when the packet is not one.
    if (DecodePenSample(packet.data(), &sample)) {
        callback_->OnPointData(sample);
        return;
    }
    switch (packet[0]) {
        case kOpReceiverStatus:
            // A status packet matters only when the library says the receiver is no longer open.
            if (!GetPenReceiverLibrary()->IsOpen())
                Close();
            return;
        case kOpPadFound:
            ReportState(static_cast<int>(InkboardState::kPadFound));
            GetPenReceiverLibrary()->SendPadCommand(0);
            return;
        default:
            // Zero means that the packet brings no state to report.
            if (const int state = PacketState(packet.data(), last_state_))
                ReportState(state);
            return;
    }
}

// Runs on whichever thread caused the state: the scan, the worker, the closing thread or the
// caller of Close. last_state_ is atomic for that reason.
void DongleDevice::ReportState(int state)
{
    last_state_ = state;
    callback_->OnDeviceConnectState(InkboardStateNotify(static_cast<InkboardState>(state)));
}

}  // namespace velqo
