#pragma once

#include "libuiparts/widget.h"

#include <QJsonObject>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace velqo {

class DeviceInfoMessenger;

// Page 1 of the remote device window: the participant's speakers,
// microphones and cameras with the ones in use, sent back as chosen here.
// It holds the last device-info text of the participant it shows and sends
// that text back with only the chosen "curdevid"s changed.
class RemoteDeviceAdjustWidget : public Widget {
    Q_OBJECT
public:
    explicit RemoteDeviceAdjustWidget(QWidget* parent = nullptr);
    ~RemoteDeviceAdjustWidget() override;

    bool InitializeWindow() override;

    // The participant shown; empties the three lists and the held settings.
    void SetUserId(const QString& id);
    QString GetUserId() const { return user_id_; }
    // Not owned; without one nothing is sent.
    void SetNotifyMsgManager(DeviceInfoMessenger* messenger) { messenger_ = messenger; }
    // A device-info text. Text that is no JSON object, or that belongs to
    // another participant, changes nothing.
    void SetDeviceInfo(const QString& text);
    void SetPlayoutVolume(int value);
    void SetMicrophoneVolume(int value);

    // The held device settings, as they would be sent: empty from SetUserId
    // until the participant's devices arrive.
    QJsonObject HeldSettings() const { return settings_; }

    QComboBox* PlayoutList() const { return playout_list_; }
    QComboBox* MicrophoneList() const { return microphone_list_; }
    QComboBox* CameraList() const { return camera_list_; }
    QSlider* PlayoutSlider() const { return playout_slider_; }
    QSlider* MicrophoneSlider() const { return microphone_slider_; }
    QLabel* PlayoutValue() const { return playout_value_; }
    QLabel* MicrophoneValue() const { return microphone_value_; }
    QPushButton* SendButton() const { return send_button_; }
    QPushButton* UpdateButton() const { return update_button_; }

public slots:
    void OnPlayoutCurrentIndexChanged(int index);
    void OnMicrophoneCurrentIndexChanged(int index);
    void OnCameraCurrentIndexChanged(int index);
    void OnPalyoutVolumeValueChanged(int value);
    void OnMicrophoneVolumeValueChanged(int value);
    void OnSendButton();
    void OnUpdateButton();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The held "curdevid" of a device kind follows its list's entry.
    void ChooseDevice(const QString& kind, int index);
    void FillList(QComboBox* list, const QString& kind, const QJsonObject& received);

    DeviceInfoMessenger* messenger_ = nullptr;
    QComboBox* playout_list_ = nullptr;
    QSlider* playout_slider_ = nullptr;
    QLabel* playout_value_ = nullptr;
    QComboBox* microphone_list_ = nullptr;
    QSlider* microphone_slider_ = nullptr;
    QLabel* microphone_value_ = nullptr;
    QComboBox* camera_list_ = nullptr;
    QPushButton* update_button_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QJsonObject settings_;
    QString user_id_;
};

}  // namespace velqo
