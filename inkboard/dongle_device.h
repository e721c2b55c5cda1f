#pragma once

#include "inkboard/pen_info.h"

#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velqo {

class HandwriteDeviceCallback;

// The worker that owns the USB receiver: a scan thread finds and opens it,
// the receiver library's thread queues its packets, and this thread parses
// them into samples and states for the callback.
class DongleDevice : public QThread {
    Q_OBJECT
public:
    explicit DongleDevice(HandwriteDeviceCallback* callback, QObject* parent = nullptr);
    // Closes the receiver and waits for the scan and the worker to end.
    ~DongleDevice() override;

    // Starts a scan unless one runs, and the worker unless it runs.
    void Open();
    // Stops the worker and closes the receiver; reports 5, then 6 once the
    // receiver is closed. On the worker's own thread it all runs there; on
    // any other the receiver's quiet time and close run on a closing thread,
    // so that the caller (the user-interface thread) never sleeps.
    void Close();
    void SetTargetSize(int width, int height);
    void SetSettleDelay(int milliseconds);

    // The receiver library's packet callback; context is the worker.
    static void OnPacket(const unsigned char* packet, int length, void* context);

protected:
    void run() override;

private:
    using Packet = std::array<unsigned char, 62>;

    void ScanReceivers();
    bool Settle();
    // Quiets and closes the receiver, reports 6.
    void CloseReceiver();
    // Cuts the quiet time of a closing short and waits for the closing
    // thread, with_worker also for the worker's end.
    void FinishClosing(bool with_worker);
    void CancelScan();
    void ParsePacket(const Packet& packet);
    void ReportState(int state);
    void Enqueue(const unsigned char* packet);
    bool QuitRequested();

    std::atomic<int> receiver_mode_{0};
    std::atomic<int> last_state_{0};
    HandwriteDeviceCallback* const callback_;
    std::atomic<bool> scanning_{false};
    std::atomic<int> settle_ms_;

    std::mutex queue_mutex_;
    std::condition_variable queue_changed_;
    std::deque<Packet> queue_;
    bool quit_ = false;
    bool loop_running_ = false;

    // The scan thread, joined before another starts and before the worker ends.
    std::mutex scan_mutex_;
    std::condition_variable scan_cancelled_;
    bool cancel_scan_ = false;
    std::thread scan_thread_;

    // The closing thread of a Close off the worker; hurry_ ends its quiet
    // time (another Open, or the device going).
    std::mutex close_mutex_;
    std::condition_variable close_hurried_;
    bool hurry_ = false;
    std::thread closer_;
};

}  // namespace velqo
