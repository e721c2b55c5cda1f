// The 70-pixel strip at the top of the classroom window: logo, lesson
// title, the exit button showing the remaining time, and on the right the
// network quality, lock screen, remote help, device test (with its warning
// badge and result notice), minimise and close. Every click becomes a
// signal; the classroom window decides what happens.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velqo {

class DeviceTestNotifyWidget;
class PushButtonBase;

class ClassroomTitleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static constexpr int kRightWidth = 327;

    explicit ClassroomTitleWidget(QWidget* parent = nullptr);

    QFrame* GetLogoFrame() const { return logo_frame_; }
    QLabel* GetTitleLabel() const { return title_label_; }
    QPushButton* GetExitButton() const { return exit_button_; }
    QPushButton* GetNetworkButton() const { return network_button_; }
    // The connection is back: the cross of its loss gives way to the picture
    // of no report yet, as before the first call; a quality reported since
    // stays.
    void OnNetworkBack();
    QCheckBox* GetLockScreenCheckBox() const { return lock_screen_check_box_; }
    QPushButton* GetRemoteAssistButton() const { return remote_assist_button_; }
    PushButtonBase* GetDeviceTestButton() const { return device_test_button_; }
    QPushButton* GetBadge() const { return badge_; }
    QPushButton* GetMinimizeButton() const { return minimize_button_; }
    QPushButton* GetCloseButton() const { return close_button_; }
    QPushButton* GetSeperatorButton() const { return seperator_button_; }
    QHBoxLayout* GetLeftLayout() const { return left_layout_; }
    QHBoxLayout* GetRightLayout() const { return right_layout_; }
    QFrame* GetLeftFrame() const { return left_frame_; }
    QFrame* GetRightFrame() const { return right_frame_; }
    QFrame* GetMainFrame() const { return main_frame_; }
    // The notice of the last device test; null before the first result.
    DeviceTestNotifyWidget* GetDeviceTestNotify() const;

    // Places the notice under the device-test button.
    void MoveDeviceTestNotify();
    // Raises, shows and places the badge on the device-test button.
    void ShowDeviceTestBadge();

signals:
    void SigCloseWidget();
    void SigMinimizeWidget();
    void SigExitClassroom();
    void SigLockScreen(bool locked);
    void SigRemoteAssist();
    void SigDeviceTest(bool show);

public slots:
    void SetTitle(QString title);
    void SetLockScreenVisible(bool visible = false);
    void SetRemainTimeText(QString text);
    void EnableExitClassroom(bool enable = false);
    void EnableMinimizeAndClose(bool enable = false);
    void EnableLockScreen(bool enable = false);
    void SetLockScreenState(bool locked = false);
    // 1..6 the quality's picture, -1 disconnected; other values change
    // nothing.
    void OnNetworkQuality(int quality);
    void OnDeviceTestResult(bool micphone_ok, bool camera_ok, bool audio_play_ok);
    void SetMinisizeAndCloseVisible(bool visible = false);
    void SetIcon(QString background);
    void OnTest();
    void OnLockScreen(bool checked);
    void OnDeviceTestMouseIn();
    void OnDeviceTestMouseOut();
    void CloseDeviceTestReusltNotify();
    void OnDeviceTest();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString ImagePath(const QString& name) const;
    void InitLeft();
    void InitRight();
    QFrame* MakeDeviceTestFrame();
    QFrame* MakeSeperatorFrame();
    QPushButton* MakeWindowButton(const QString& tip, const QString& image, const QString& disabled_image);
    void DropDeviceTestNotify();

    QString folder_;
    QFrame* logo_frame_ = nullptr;
    QLabel* title_label_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QPushButton* network_button_ = nullptr;
    // The network button shows the cross of a lost connection.
    bool network_lost_shown_ = false;
    QCheckBox* lock_screen_check_box_ = nullptr;
    QPushButton* remote_assist_button_ = nullptr;
    PushButtonBase* device_test_button_ = nullptr;
    QPushButton* badge_ = nullptr;
    QPushButton* minimize_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* seperator_button_ = nullptr;
    QHBoxLayout* left_layout_ = nullptr;
    QHBoxLayout* right_layout_ = nullptr;
    QFrame* left_frame_ = nullptr;
    QFrame* right_frame_ = nullptr;
    QFrame* main_frame_ = nullptr;
    QPointer<DeviceTestNotifyWidget> device_test_notify_;
};

}  // namespace velqo
