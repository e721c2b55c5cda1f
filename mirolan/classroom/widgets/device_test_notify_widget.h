// The card the title bar shows under its device-test button after a device
// test: one row each for camera, microphone and sound output, saying
// whether the device works and, when it does not, what to check.
#pragma once

#include <QWidget>

class QPushButton;
class ShadowFrame;

namespace velqo {

class NotifyItemWidget;

class DeviceTestNotifyWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 234;
    static constexpr int kMinimumHeight = 140;

    // Note the order: microphone, camera, sound; the rows show camera,
    // microphone, sound.
    DeviceTestNotifyWidget(QWidget* parent, bool micphone_ok, bool camera_ok, bool audio_play_ok);

    NotifyItemWidget* GetCameraItem() const { return camera_item_; }
    NotifyItemWidget* GetMicphoneItem() const { return micphone_item_; }
    NotifyItemWidget* GetSoundItem() const { return sound_item_; }
    QPushButton* GetCloseButton() const { return close_button_; }
    ShadowFrame* GetShadowFrame() const { return shadow_frame_; }

signals:
    // Declared for listeners; the card closes itself without it.
    void SigClose();

private:
    void FillItem(NotifyItemWidget* item, bool ok, const QString& ok_text, const QString& fail_text,
                  const QString& advice);

    NotifyItemWidget* camera_item_ = nullptr;
    NotifyItemWidget* micphone_item_ = nullptr;
    NotifyItemWidget* sound_item_ = nullptr;
    QPushButton* close_button_ = nullptr;
    ShadowFrame* shadow_frame_ = nullptr;
    QString folder_;
};

}  // namespace velqo
