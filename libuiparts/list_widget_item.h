#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace velqo {

// The row of one classroom member: head icon, name, camera and microphone
// toggles (checked = switched off), a raised-hand mark and a head icon that
// shakes for attention until it is clicked.
class ListWidgetItem : public QWidget {
    Q_OBJECT
public:
    explicit ListWidgetItem(QWidget* parent = nullptr);
    ~ListWidgetItem() override;

    // name is relative to the program's skin folder.
    void SetHeadIcon(QString& name);
    // Elided in the middle to the label's width.
    void SetNameText(QString& name);
    void SetUID(QString id);
    QString GetUID();
    void SetIconSize(int w, int h);
    void SetNameSize(int w, int h);
    void SetButtonSize(int w, int h);
    void RaiseHand(bool raised);
    void StartRaiseHandAnimat();

signals:
    void CameraStateChanged(bool, QString);
    void MicStateChanged(bool, QString);

private slots:
    void OnIconClicked();
    void OnCameraClicked(bool check);
    void OnMicClicked(bool check);

private:
    QString ToggleStyle(const QString& on, const QString& off) const;
    QIcon HeadIcon(bool raised) const;
    void InitAnimation();

    QPushButton* head_button_ = nullptr;
    QLabel* name_label_ = nullptr;
    QCheckBox* camera_toggle_ = nullptr;
    QCheckBox* mic_toggle_ = nullptr;
    QString skins_dir_;
    QString head_icon_path_;
    QString member_id_;
    QPropertyAnimation* shake_ = nullptr;
    bool shaking_ = false;
    bool raised_hand_ = false;
    bool origin_saved_ = false;
    int origin_x_ = 0;
    int origin_y_ = 0;
};

}  // namespace velqo
