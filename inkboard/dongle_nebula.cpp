/*
 * Evens out the worker's stream of samples for the client. OnPointData scales and overwrites
 * latest_ on the worker's thread, and OnSampleTimer later compares it with last_delivered_ on this
 * object's thread; lock_ guards both. If x goes 10, 12, 15 between two ticks, the client sees only
 * 15. Start only opens the device: the timer begins with the connected state and runs until Stop.
 */
#include "inkboard/dongle_nebula.h"

#include "inkboard/dongle_device.h"
#include "inkboard/pen_scale.h"

#include <QDebug>
#include <QTimer>

namespace velqo {

DongleNebula::DongleNebula(const DongleTimings& timings)
{
    RegisterPenInfoMetaType();
    device_ = new DongleDevice(this);
    timer_ = new QTimer();
    connect(timer_, &QTimer::timeout, this, &DongleNebula::OnSampleTimer, Qt::QueuedConnection);
    // Raised on the worker's thread; the timer starts on this object's own.
    connect(this, &DongleNebula::SigStartSampleLoop, this, &DongleNebula::OnStartSampleLoop);
    SetTimings(timings);
}

DongleNebula::~DongleNebula()
{
    timer_->stop();
    // The worker's Close still reports its last states through this object.
    delete device_;
    delete timer_;
}

void DongleNebula::SetTimings(const DongleTimings& timings)
{
    device_->SetSettleDelay(timings.settle_ms);
    timer_->setInterval(timings.sample_interval_ms);
}

void DongleNebula::Start()
{
    device_->Open();
}

void DongleNebula::Stop()
{
    timer_->stop();
    // Returns before the receiver is closed; the disconnected state follows from the device's
    // closing thread.
    device_->Close();
}

void DongleNebula::SetTargetSize(int width, int height)
{
    // An empty or negative area is ignored and the previous one stays in force.
    if (width <= 0 || height <= 0)
        return;
    target_width_ = width;
    target_height_ = height;
    RecomputeScale();
    device_->SetTargetSize(width, height);
}

void DongleNebula::SetScaleMode(int mode)
{
    scale_mode_ = mode;
    RecomputeScale();
}

void DongleNebula::RecomputeScale()
{
    scale_ = PenScaleFor(scale_mode_, target_width_, target_height_, scale_);
}

int DongleNebula::GetDeviceState()
{
    return state_;
}

void DongleNebula::SetCallback(HandwriteDeviceCallback* callback)
{
    callback_ = callback;
}

HandwriteDeviceCallback* DongleNebula::GetCallback()
{
    return callback_;
}

pen_info DongleNebula::LatestSample() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return latest_;
}

void DongleNebula::OnPointData(const pen_info& point)
{
    const pen_info scaled = ScalePenSample(point, scale_);
    std::lock_guard<std::mutex> lock(lock_);
    latest_ = scaled;
}

void DongleNebula::OnDeviceConnectState(const InkboardStateNotify& state)
{
    qDebug().noquote() << QString::fromLocal8Bit(state.text.c_str());
    if (HandwriteDeviceCallback* client = callback_) {
        if (state.state == static_cast<int>(InkboardState::kDisconnected)) {
            // The pen lifts where it was when the pad went away.
            pen_info lifted;
            bool was_down = false;
            {
                std::lock_guard<std::mutex> lock(lock_);
                // If the last delivery was pen down at (100, 200), the client first gets pen up at
                // (100, 200), then the state. Clearing `down` here keeps a repeated disconnect
                // from lifting twice. The lock is released before the client is called, so the
                // client may call LatestSample.
                was_down = last_delivered_.down != 0;
                last_delivered_.down = 0;
                lifted = last_delivered_;
            }
            if (was_down)
                client->OnPointData(lifted);
        }
        // Stored before the call, so a client that asks GetDeviceState from its callback gets the
        // new state.
        state_ = state.state;
        client->OnDeviceConnectState(state);
    }
    if (state.state == static_cast<int>(InkboardState::kConnected))
        emit SigStartSampleLoop();
}

void DongleNebula::OnStartSampleLoop()
{
    // Starting a running QTimer would restart its interval, so a repeated connected state is
    // ignored.
    if (!timer_->isActive())
        timer_->start();
}

void DongleNebula::OnSampleTimer()
{
    pen_info sample;
    {
        std::lock_guard<std::mutex> lock(lock_);
        sample = latest_;
        // Only these three fields count as a change; a pen resting in place delivers nothing.
        if (sample.down == last_delivered_.down && sample.x == last_delivered_.x &&
            sample.y == last_delivered_.y)
            return;
    }
    HandwriteDeviceCallback* client = callback_;
    // last_delivered_ is not updated yet, so the sample still counts as new once a client is set.
    if (!client)
        return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        last_delivered_ = sample;
    }
    client->OnPointData(sample);
}

}  // namespace velqo
