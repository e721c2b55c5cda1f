#pragma once

#include "libuiparts/move_widget.h"
#include "libuiparts/widget.h"

#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class DeviceInfoMessenger;
class RemoteDeviceWidget;

// The title bar of the remote device window: its picture and a close button.
class RemoteDeviceTitleWidget : public Widget {
    Q_OBJECT
public:
    explicit RemoteDeviceTitleWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override { return Widget::GetSkinsDirPath(); }
    QPushButton* CloseButton() const { return close_button_; }

signals:
    void CloseWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* close_button_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    QPixmap title_image_;
};

// Technical support's view of one participant's machine and devices inside
// a lesson. Made once, hidden; the opener sets the messenger once and the
// participant at each opening. Closing only hides it.
class RemoteDeviceMainWidget : public MoveWidget {
    Q_OBJECT
public:
    explicit RemoteDeviceMainWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;

    void SetNotifyMsgManager(DeviceInfoMessenger* messenger);
    void SetUserId(const QString& id);
    void SetDeviceInfo(const QString& text);
    void SetComputerInfo(const QString& text);
    QString GetUserId() const;

    RemoteDeviceTitleWidget* TitleBar() const { return title_; }
    RemoteDeviceWidget* Pages() const { return pages_; }

public slots:
    void OnCloseWindow();

private:
    RemoteDeviceTitleWidget* title_ = nullptr;
    RemoteDeviceWidget* pages_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace velqo
