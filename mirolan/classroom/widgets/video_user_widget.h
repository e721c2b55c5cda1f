// The one-line name strip under a participant's video: role and name, the
// online text, the pen-pad indicator and the camera and microphone toggles.
// Clicks on the toggles become SigOpenCamera / SigOpenMicphone with the
// button's new state. TAUserWidget adds a settings button for technical
// support.
#pragma once

#include "libuiparts/no_drop_shadow_widget.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velqo {

class VideoUserWidget : public NoDropShadowWidget {
    Q_OBJECT
public:
    // The strip has no parent: the tile's layout takes it.
    VideoUserWidget(const QString& name, const QString& role, const int& onlineState, const uint& uid,
                    QWidget* parent = nullptr);
    // The controls only; the creator sets name, role and uid.
    explicit VideoUserWidget(QWidget* parent);

    // 1 online; any other value offline, which also disables both toggles.
    virtual void SetOnlineState(int state);
    // Whether the last state set was online (1).
    bool IsOnline() const { return online_; }

    void SetName(const QString& name);
    void SetRole(const QString& role);
    void SetCameraEnable(bool enable);
    void SetMicphoneEnable(bool enable);
    uint GetUid() const { return uid_; }
    void SetUid(uint uid) { uid_ = uid; }
    QString GetRole() const { return role_; }
    QString GetName() const { return name_; }

    QHBoxLayout* GetButtonLayout() const { return button_layout_; }
    QLabel* GetNameLabel() const { return name_label_; }
    QLabel* GetStateLabel() const { return state_label_; }
    QPushButton* GetInkboardButton() const { return inkboard_button_; }
    QPushButton* GetCameraButton() const { return camera_button_; }
    QPushButton* GetMicphoneButton() const { return micphone_button_; }

signals:
    void SigOpenBeauty(bool open);
    void SigOpenCamera(bool open);
    void SigOpenMicphone(bool open);

public slots:
    void OnInkboardState(int state);
    void OnBeautyClicked(bool enable);
    void OnCameraClicked(bool enable);
    void OnMicphoneClicked(bool enable);
    void SetBeautyOpenState(bool opened);
    void SetCameraOpenState(bool opened);
    void SetMicphoneOpenState(bool opened);
    bool IsCameraClosedByUser();
    bool IsMicphoneClosedByUser();

protected:
    QString ImagePath(const QString& name) const;

private:
    void InitUI();
    QPushButton* MakeToggle();
    void ShowLabelText();

    bool beauty_closed_by_user_ = false;
    bool camera_closed_by_user_ = false;
    bool online_ = false;
    bool micphone_closed_by_user_ = false;
    QLabel* name_label_ = nullptr;
    QLabel* state_label_ = nullptr;
    QPushButton* inkboard_button_ = nullptr;
    QPushButton* camera_button_ = nullptr;
    QPushButton* micphone_button_ = nullptr;
    QHBoxLayout* button_layout_ = nullptr;
    uint uid_ = 0;
    QString role_;
    QString name_;
    QString folder_;
};

// The strip of technical support: a settings button after the toggles,
// enabled while the participant is online.
class TAUserWidget : public VideoUserWidget {
    Q_OBJECT
public:
    explicit TAUserWidget(QWidget* parent = nullptr);

    void SetOnlineState(int state) override;
    void SetSettingEnable(bool enable);
    QPushButton* GetSettingButton() const { return setting_button_; }

signals:
    void SigOpenSetting(bool open, uint id);

public slots:
    // Always asks to open, whatever checked says.
    void OnOpenSetting(bool checked);

private:
    QPushButton* setting_button_ = nullptr;
};

}  // namespace velqo
