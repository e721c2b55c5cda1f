#pragma once

#include "libuiparts/shadow_move_widget.h"

#include <QList>
#include <QString>

#include <memory>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace velqo {

class CameraTestWidget;
class ClipPlayer;
class ComputerTestWidget;
class InkboardTestWidget;
class MicrophoneTestWidget;
class NetworkCheckWidget;
class PlayoutTestWidget;
class PromptWidget;
class ShadowWindow;
class UsbDeviceNotifier;

// The device-test wizard: a frameless 548 x 465 dialog that walks through a
// preparation prompt and the speaker, microphone, camera, pen-pad, network
// and computer tests. A row of image buttons jumps to any test; entering a
// page starts its test and plays a spoken prompt. Closing stops the tests,
// stores the speaker, microphone and camera verdicts in "setting.cfg" and
// emits them. The teacher and student wizards make the pages.
class DeviceTestWidgetEx : public ShadowMoveWidget {
    Q_OBJECT
public:
    // Page indexes; the navigation buttons carry the same numbers.
    enum Page {
        kPromptPage = 0,
        kVoicePage = 1,
        kMicPage = 2,
        kCameraPage = 3,
        kInkboardPage = 4,
        kNetPage = 5,
        kComputerPage = 6,
    };
    // PlayTestSound kinds.
    enum Sound {
        kVoiceSound = 1,
        kMicSound = 2,
        kCameraSound = 3,
        kNetSound = 5,
        kComputerSound = 6,
        kVoiceErrorSound = 7,
        kMicErrorSound = 8,
        kCameraErrorSound = 9,
    };
    static constexpr int kWidth = 548;
    static constexpr int kHeight = 465;
    static constexpr int kDeviceReloadDelayMs = 1000;

    explicit DeviceTestWidgetEx(QWidget* parent = nullptr);
    ~DeviceTestWidgetEx() override;

    // Builds the window once; a later call changes nothing.
    bool InitializeWindow() override;
    // Modal: runs the dialog and returns its result; otherwise shows it with
    // its shadow and returns 0.
    int ShowWidget(bool modal = true);

    // The speaker, microphone and camera pages emit their lists, in this
    // order, through SigPlayoutList, SigMicphoneList and SigCameraList.
    void ReportDeviceLists();
    bool SelectCamera(const QString& id);
    bool SelectMicphone(const QString& id);
    bool SelectPlayoutDevice(const QString& id);
    // volume in percent, at most 100.
    bool SetMicphoneVolume(const QString& device, unsigned volume);
    bool SetPlayoutVolume(const QString& device, unsigned volume);

    // The last verdicts in "setting.cfg". Save always succeeds; Load is false
    // (outputs untouched) when no result is stored, and sets only the
    // outputs whose verdict is stored. Any thread.
    static bool SaveTestResult(bool playout_ok, bool micphone_ok, bool camera_ok);
    static bool LoadTestResult(bool* playout_ok, bool* micphone_ok, bool* camera_ok);

    // Milliseconds between a device change and the reload of the lists.
    void SetDeviceReloadDelay(int ms) { device_reload_delay_ms_ = ms; }

    // The window's parts, for the variants and for tests.
    QStackedWidget* GetStackedWidget() const { return stack_; }
    QFrame* GetFrame() const { return frame_; }
    QPushButton* GetCloseButton() const { return close_button_; }
    QLabel* GetTitleLabel() const { return title_label_; }
    QButtonGroup* GetButtonGroup() const { return button_group_; }
    // The warning marks of the speaker, microphone, camera and pen-pad buttons.
    const QList<QLabel*>& GetWarnLabels() const { return warn_labels_; }
    ClipPlayer* GetSoundPlayer() const { return sound_player_.get(); }
    ShadowWindow* GetShadowWindow() const { return shadow_window_; }
    UsbDeviceNotifier* GetDeviceNotifier() const { return device_notifier_; }
    PromptWidget* GetPromptWidget() const { return prompt_widget_; }
    PlayoutTestWidget* GetPlayoutWidget() const { return playout_widget_; }
    MicrophoneTestWidget* GetMicrophoneWidget() const { return microphone_widget_; }
    CameraTestWidget* GetCameraWidget() const { return camera_widget_; }
    InkboardTestWidget* GetInkboardWidget() const { return inkboard_widget_; }
    NetworkCheckWidget* GetNetworkWidget() const { return network_widget_; }
    ComputerTestWidget* GetComputerWidget() const { return computer_widget_; }

signals:
    void SigDeviceChange();
    void SigTestResult(bool playout_ok, bool micphone_ok, bool camera_ok);
    void SigVoiceTestResult(bool ok, QString msg);
    void SigCameraTestResult(bool ok, QString msg);
    void SigMicphoneTestResult(bool ok, QString msg);
    void SigNetworkTestResult(bool ok, QString msg);
    void SigComputerTestResult(bool ok, QString msg);
    void SigPlayoutList(QString msg);
    void SigMicphoneList(QString msg);
    void SigCameraList(QString msg);

public slots:
    void ShowVoiceWarn(bool show);
    void ShowMicWarn(bool show);
    void ShowCameraWarn(bool show);
    void OnVoiceTestReCheck();
    void OnMicTestReCheck();
    void OnCameraTestReCheck();
    void OnNetTestReCheck();
    void OnComputerTestReCheck();
    void OnTurnPage(int index);
    void OnCloseWidget();
    void OnVoicePress();
    void OnMicPress();
    void OnCameraPress();
    void OnInkboardPress();
    void OnNetPress();
    void OnComputerPress();
    void OnDeviceChange();
    void OnInitDevice();
    // A device arrival or removal (kDeviceArrival, kDeviceRemoveComplete);
    // other codes are ignored.
    void OnDeviceEvent(int event);

protected:
    // Closed, rejected or hidden by its owner: no device stays under test.
    void hideEvent(QHideEvent* event) override;
    virtual QString GetRadioButtonStyleSheet(const QString& image);
    virtual void CreateTestWidgets() = 0;
    // Wires the pages; every CreateTestWidgets ends with it.
    void ConnectTestWidgets();
    void PlayTestSound(int kind);
    void StopTests();
    // True once the pages exist (CreateTestWidgets runs once).
    bool HasTestWidgets() const { return prompt_widget_ != nullptr; }

    QFrame* frame_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QRadioButton* voice_button_ = nullptr;
    QRadioButton* mic_button_ = nullptr;
    QRadioButton* camera_button_ = nullptr;
    QRadioButton* inkboard_button_ = nullptr;
    QRadioButton* net_button_ = nullptr;
    QRadioButton* computer_button_ = nullptr;
    QLabel* voice_warn_ = nullptr;
    QLabel* mic_warn_ = nullptr;
    QLabel* camera_warn_ = nullptr;
    QList<QLabel*> warn_labels_;
    QButtonGroup* button_group_ = nullptr;
    QList<QRadioButton*> buttons_;
    QLabel* title_label_ = nullptr;
    QPushButton* close_button_ = nullptr;

    PromptWidget* prompt_widget_ = nullptr;
    PlayoutTestWidget* playout_widget_ = nullptr;
    MicrophoneTestWidget* microphone_widget_ = nullptr;
    CameraTestWidget* camera_widget_ = nullptr;
    InkboardTestWidget* inkboard_widget_ = nullptr;
    NetworkCheckWidget* network_widget_ = nullptr;
    ComputerTestWidget* computer_widget_ = nullptr;

private:
    void CreateFrame();
    QRadioButton* AddNavigationButton(QLayout* row, int id, const QString& image, QLabel** warn);
    void SetStackBackground(const QString& image);
    void CheckButton(QRadioButton* button);

    ShadowWindow* shadow_window_ = nullptr;
    std::unique_ptr<ClipPlayer> sound_player_;
    // Stands in for the window's device-change registration.
    UsbDeviceNotifier* device_notifier_ = nullptr;
    int device_reload_delay_ms_ = kDeviceReloadDelayMs;
    bool initialized_ = false;
    // Whether the speaker, microphone or camera test came to a verdict.
    bool verdict_reached_ = false;
};

}  // namespace velqo
