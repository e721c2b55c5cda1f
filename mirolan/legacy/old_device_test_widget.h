/*
 * Declares a device test dialog that owns its engine wrapper and receives bridge events in its own
 * event() override. The chosen_ strings follow the lists and are what gets stored, while the
 * sample counters serve one network measurement at a time. The controls are plain pointers owned
 * through Qt's parent chain; agora_ and the shadow window are freed by the destructor.
 */
#pragma once

#include "libbedrock/api/device_report_records.h"
#include "libuiparts/shadow_move_widget.h"
#include "platform/rtcbridge/rtcbridge_settings.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velqo {

class ShadowWindow;

namespace rtcbridge {
class AgoraManager;
}

namespace old {

// The older single-page device test: speaker, microphone and camera are
// picked and tried and the network is measured, all through rtcbridge. The
// chosen devices go to the same keys of "setting.cfg" as the wizard's.
class DeviceTestWidget : public ShadowMoveWidget {
    Q_OBJECT
public:
    // Reports averaged into one network result; the test ends itself when they are in.
    static constexpr int kNetworkSamples = 5;

    explicit DeviceTestWidget(QWidget* parent = nullptr, rtcbridge::RtcBridgeSettings settings =
                                                             rtcbridge::RtcBridgeSettings::Default());
    ~DeviceTestWidget() override;

    rtcbridge::AgoraManager* Manager() const { return agora_.get(); }
    QWidget* Preview() const { return preview_; }

public slots:
    void CloseWidget();
    void OnCameraTest();
    void OnMicTest();
    void OnAudioTest();
    void OnNewWorkTest();
    void OnCameraCurrentIndexChanged(int index);
    void OnMicCurrentIndexChanged(int index);
    void OnAudioCurrentIndexChanged(int index);

protected:
    bool event(QEvent* event) override;

private:
    void BuildWindow();
    QLayout* DeviceRow(QLabel** label, const QString& text, QComboBox** list, QPushButton** button,
                       const QString& name);
    QLayout* HintRow(const QString& text, int bottom_margin);
    void FillLists();
    void RestoreChoices();
    void OnNetworkQuality(int quality);
    // What both ways of closing do: store the choices, stop what runs.
    void SaveAndStop();
    void StoreChoices();
    QString SkinPath(const QString& relative) const;

    QWidget* preview_ = nullptr;
    QLabel* speaker_label_ = nullptr;
    QLabel* mic_label_ = nullptr;
    QLabel* camera_label_ = nullptr;
    QLabel* network_label_ = nullptr;
    QLabel* network_status_ = nullptr;
    QComboBox* speaker_list_ = nullptr;
    QComboBox* mic_list_ = nullptr;
    QComboBox* camera_list_ = nullptr;
    QPushButton* speaker_button_ = nullptr;
    QPushButton* mic_button_ = nullptr;
    QPushButton* camera_button_ = nullptr;
    QPushButton* network_button_ = nullptr;
    QProgressBar* level_bar_ = nullptr;
    std::unique_ptr<rtcbridge::AgoraManager> agora_;
    // False while FillLists runs, so that the signals of filling are not taken for choices.
    bool lists_loaded_ = false;
    // Each of these vectors holds its entries in the order of the matching list's items.
    std::vector<DeviceInfo> camera_devices_;
    std::vector<DeviceInfo> mic_devices_;
    std::vector<DeviceInfo> speaker_devices_;
    std::string chosen_camera_;
    std::string chosen_mic_;
    std::string chosen_speaker_;
    // Who received the bridge events before the measurement; becomes null by itself if that object
    // is destroyed meanwhile.
    QPointer<QObject> previous_handler_;
    int samples_ = 0;
    int sample_sum_ = 0;
    // Created without a parent, hence deleted in the destructor.
    ShadowWindow* shadow_window_ = nullptr;
    // Filled before the constructor body builds agora_ from it.
    const rtcbridge::RtcBridgeSettings settings_;
};

}  // namespace old
}  // namespace velqo
