#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>
#include <QWidget>

class QSlider;

namespace velqo {

// Page 2 of the device-test wizard: the microphone test. This holds what the
// wizard relies on (the device list, selection, volume, starting and
// stopping the engine's microphone test, the verdict); the page's own
// controls come with the microphone page itself.
class MicrophoneTestWidget : public QWidget {
    Q_OBJECT
public:
    explicit MicrophoneTestWidget(QWidget* parent = nullptr);

    void LoadDevices(bool keepTestState);
    void EmitMicphoneList();
    void EnableTest(bool enable);
    bool SelectMicphone(const QString& id);
    bool SetMicphoneVolume(uint percent);
    void SetStudentStyle();
    bool IsTestOk() const { return test_ok_; }
    bool IsTesting() const { return testing_; }

    QSlider* GetVolumeSlider() const { return volume_slider_; }

signals:
    void SigReCheck();
    void SigNextCheck();
    void SigWarn(bool show);
    void SigTestResult(bool test_ok, QString info);
    void SigMicphoneList(QString msg);

public slots:
    void OnAudioVolumeChanged(int value);

private:
    QSlider* volume_slider_;
    DeviceNames devices_;
    bool test_ok_ = false;
    bool testing_ = false;
};

}  // namespace velqo
