#pragma once

#include "inkboard/handwrite_device_callback.h"
#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"

#include <QObject>

namespace velqo {

// The handwriting pad as one device: samples scaled into a target area and
// connection states reach the callback set with SetCallback.
class Inkboard : public QObject {
    Q_OBJECT
public:
    explicit Inkboard(QObject* parent = nullptr);
    ~Inkboard() override;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Ignored unless both are above 0.
    virtual void SetTargetSize(int width, int height) = 0;
    // 0: scale by height, 1: by width, 2: by the larger of the two factors.
    virtual void SetScaleMode(int mode) = 0;
    // The last state recorded, 0 before any.
    virtual int GetDeviceState() = 0;
    // Not owned.
    virtual void SetCallback(HandwriteDeviceCallback* callback) = 0;
    virtual HandwriteDeviceCallback* GetCallback() = 0;

signals:
    // Kept for receivers that connect by name; all data goes through the callback.
    void SigDeviceConnectState(InkboardStateNotify state);
    void SigPointData(pen_info point);
};

}  // namespace velqo
