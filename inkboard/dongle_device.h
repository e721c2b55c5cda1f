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
    // Stops the worker and closes the receiver; reports 5 and 6. Runs on the
    // calling thread, the worker's own included.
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
};

}  // namespace velqo
