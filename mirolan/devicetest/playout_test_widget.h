#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QSlider;
class QStackedLayout;
class QVBoxLayout;

namespace velqo {

class AudioTestPromptWidget;
class ClipPlayer;

// Page 1 of the device-test wizard: the speaker test. The engine plays the
// guide music on the chosen speaker; a silent player of the same file drives
// the progress bar and ends the test with the music.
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

    QComboBox* GetDeviceCombo() const { return device_combo_; }
    QSlider* GetVolumeSlider() const { return volume_slider_; }
    QProgressBar* GetProgressBar() const { return progress_bar_; }
    QCheckBox* GetMuteBox() const { return mute_box_; }
    QCheckBox* GetPlayBox() const { return play_box_; }
    QDialogButtonBox* GetAnswerBox() const { return answer_box_; }
    QWidget* GetTestView() const { return test_view_; }
    AudioTestPromptWidget* GetTroublePrompt() const { return trouble_prompt_; }
    ClipPlayer* GetClockPlayer() const { return clock_player_.get(); }
    // The pause at the end of the music before the page resets (1 s).
    void SetEndPause(int ms) { end_pause_ms_ = ms; }

signals:
    void sigButtonClickedOk();
    void SigWarn(bool show);
    void SigReCheck();
    void SigTestResult(bool test_ok, QString info);
    void SigPlayoutList(QString msg);

public slots:
    void OnAudioCurrentIndexChanged(int index);
    void OnPlayAudio(bool check);
    void OnButtonClicked(QAbstractButton* button);
    void OnVoiceSwitch(bool check);
    void OnVoiceChanged(int vaule);
    // Nothing is connected to it.
    void OnPositionChanged(qlonglong vaule);
    void OnSetPosition(qlonglong pos);
    void OnSetDuration(qlonglong duration);
    // The music came to its end.
    void OnClipEnded();
    void ShowPromptMessage();
    void ShowAudioTestFrom();

private:
    void CreateWidgets();
    QWidget* CreateDeviceBlock();
    QWidget* CreateTestView();
    void LoadDevices();
    void SetGuideMedia();
    // Progress back to 0, play unchecked, the player and the engine's test stopped.
    void ResetPlayback();
    QString Skin(const char* relative) const;

    QComboBox* device_combo_ = nullptr;
    QSlider* volume_slider_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QCheckBox* mute_box_ = nullptr;
    QCheckBox* play_box_ = nullptr;
    QDialogButtonBox* answer_box_ = nullptr;
    QWidget* test_view_ = nullptr;
    QVBoxLayout* test_layout_ = nullptr;
    QStackedLayout* switch_layout_ = nullptr;
    AudioTestPromptWidget* trouble_prompt_ = nullptr;
    std::unique_ptr<ClipPlayer> clock_player_;
    QLabel* device_label_ = nullptr;
    QLabel* volume_label_ = nullptr;
    QLabel* question_label_ = nullptr;
    QString skins_dir_;
    DeviceNames devices_;
    // UTF-8, as "setting.cfg" keeps it.
    std::string current_device_;
    int volume_ = 0;
    bool test_ok_ = false;
    int end_pause_ms_ = 1000;
};

}  // namespace velqo
