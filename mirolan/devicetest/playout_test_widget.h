#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>
#include <QWidget>

#include <string>

class QSlider;

namespace velqo {

// Page 1 of the device-test wizard: the speaker test. This holds what the
// wizard relies on (the device list, selection, volume, starting and
// stopping the engine's speaker test, the verdict); the page's own controls
// come with the speaker page itself.
class PlayoutTestWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlayoutTestWidget(QWidget* parent = nullptr);
    ~PlayoutTestWidget() override;

    // Reloads the speakers and stops a running test; the wizard calls it
    // when it turns to this page.
    void PrepareTest();
    // Starts the speaker test as a press of play would.
    void StartPlay();
    void StopTest();
    void EmitPlayoutList();
    bool SelectPlayoutDevice(const QString& id);
    bool SetPlayoutVolume(int percent);
    void SetStudentStyle();
    bool IsTestOk() const { return test_ok_; }

    static QString GetGuideWavPath();
    QSlider* GetVolumeSlider() const { return volume_slider_; }

signals:
    void sigButtonClickedOk();
    void SigWarn(bool show);
    void SigReCheck();
    void SigTestResult(bool test_ok, QString info);
    void SigPlayoutList(QString msg);

public slots:
    void OnVoiceChanged(int vaule);

private:
    void LoadDevices();

    QSlider* volume_slider_;
    DeviceNames devices_;
    // UTF-8, as "setting.cfg" keeps it.
    std::string current_device_;
    bool test_ok_ = false;
};

}  // namespace velqo
