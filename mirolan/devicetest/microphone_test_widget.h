/*
 * Gives the wizard a microphone page it can steer from outside and listen to. Callers load the
 * devices, start or stop the test and set the device or volume by method; the page answers through
 * signals for the verdict, the device list, the warning and the wish to move on. The private flags
 * and the device list tie these calls together, and the getters expose the inner widgets.
 */
#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace velqo {

// Page 2 of the device-test wizard: the microphone test. The engine's
// microphone test feeds the level meter; the user answers whether the
// meter follows the voice. "不能", or no microphone, shows the trouble page.
class MicrophoneTestWidget : public QWidget {
    Q_OBJECT
public:
    explicit MicrophoneTestWidget(QWidget* parent = nullptr);

    // False restarts the test on the selected device; true leaves a running test as it is.
    void LoadDevices(bool keepTestState);
    void EmitMicphoneList();
    // Has no effect on the verdict, which only the answers and an empty device list change.
    void EnableTest(bool enable);
    bool SelectMicphone(const QString& id);
    bool SetMicphoneVolume(uint percent);
    void SetStudentStyle();
    bool IsTestOk() const { return test_ok_; }
    bool IsTesting() const { return testing_; }

    QComboBox* GetDeviceCombo() const { return device_combo_; }
    QProgressBar* GetMeter() const { return meter_; }
    QStackedWidget* GetStack() const { return stack_; }
    QSlider* GetVolumeSlider() const { return volume_slider_; }
    QCheckBox* GetMuteBox() const { return mute_box_; }

signals:
    void SigReCheck();
    void SigNextCheck();
    void SigWarn(bool show);
    void SigTestResult(bool test_ok, QString info);
    void SigMicphoneList(QString msg);

public slots:
    void OnAudioCurrentIndexChanged(int index);
    void OnRecheck();
    void OnNextcheck();
    void OnAudioEnable();
    void OnAudioDisEnable();
    void OnAudioVolumeIndication(uint uid, uint volume, int totalVolume);
    void OnAudioVolumeChanged(int value);
    void OnVoiceSwitch();

private:
    void CreateWidgets();
    QFrame* CreateTestPage();
    QFrame* CreateTroublePage();
    QWidget* CreateTopRow();
    void AudioTest(bool start);
    QString Skin(const char* relative) const;
    QString MeterStyle(const char* folder) const;

    QComboBox* device_combo_ = nullptr;
    QProgressBar* meter_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QFrame* trouble_page_ = nullptr;
    QFrame* test_page_ = nullptr;
    QSlider* volume_slider_ = nullptr;
    QCheckBox* mute_box_ = nullptr;
    QLabel* trouble_title_ = nullptr;
    // Filled from the trouble page's parts; SetStudentStyle uses every entry without a null check.
    QLabel* hints_[4] = {};
    QLabel* prompt_label_ = nullptr;
    QLabel* device_label_ = nullptr;
    QLabel* volume_label_ = nullptr;
    QPushButton* recheck_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QPushButton* yes_button_ = nullptr;
    QPushButton* no_button_ = nullptr;
    QString skins_dir_;
    // Microphones from the last LoadDevices, keyed by id; empty means there is nothing to test.
    DeviceNames devices_;
    // True after the page has asked for a start, even if no engine was there to receive it.
    bool testing_ = false;
    // Stays false until the user answers yes, and keeps its value while a later test runs.
    bool test_ok_ = false;
};

}  // namespace velqo
