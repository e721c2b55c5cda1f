#pragma once

#include "inkboard/dongle_timings.h"
#include "inkboard/handwrite_device_callback.h"
#include "inkboard/inkboard.h"

#include <atomic>
#include <mutex>

class QTimer;

namespace velqo {

class DongleDevice;

// The pen pad over the USB receiver. The worker reports to it as its
// callback; it scales each sample into the target area and keeps only the
// latest, which a timer on its own thread hands to the client every 8 ms
// when it changed. States go to the client as they happen.
class DongleNebula : public Inkboard, public HandwriteDeviceCallback {
    Q_OBJECT
public:
    explicit DongleNebula(const DongleTimings& timings = DongleTimings());
    ~DongleNebula() override;

    void Start() override;
    void Stop() override;
    void SetTargetSize(int width, int height) override;
    void SetScaleMode(int mode) override;
    int GetDeviceState() override;
    void SetCallback(HandwriteDeviceCallback* callback) override;
    HandwriteDeviceCallback* GetCallback() override;

    // From the worker: a raw sample, and a state.
    void OnPointData(const pen_info& point) override;
    void OnDeviceConnectState(const InkboardStateNotify& state) override;

    void SetTimings(const DongleTimings& timings);
    // The latest scaled sample, not yet necessarily delivered.
    pen_info LatestSample() const;

public slots:
    // Delivers the latest sample when it differs from the last delivered one.
    void OnSampleTimer();

signals:
    void SigStartSampleLoop();

private slots:
    void OnStartSampleLoop();

private:
    void RecomputeScale();

    int target_height_ = 8191;
    int target_width_ = 14335;
    std::atomic<float> scale_{1.0f};
    std::atomic<int> state_{0};
    int scale_mode_ = 0;
    // Guards the latest and the last delivered sample.
    mutable std::mutex lock_;
    DongleDevice* device_;
    pen_info last_delivered_;
    pen_info latest_;
    std::atomic<HandwriteDeviceCallback*> callback_{nullptr};
    QTimer* timer_;
};

}  // namespace velqo
