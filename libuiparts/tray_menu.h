#pragma once

#include "libuiparts/menu.h"

class QAction;

namespace velqo {

// The context menu of the notification-area icon; entries only emit their
// signals.
class TrayMenu : public Menu {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* parent = nullptr);
    ~TrayMenu() override;

signals:
    void DeviceSettings();
    void Update();
    void Feedback();
    void AboutUs();
    void Signout();

private:
    void InitWindow();
    void CreateActions();
    void TranslateActions();

    QAction* device_settings_ = nullptr;
    QAction* update_ = nullptr;
    QAction* feedback_ = nullptr;
    QAction* about_ = nullptr;
    QAction* signout_ = nullptr;
};

}  // namespace velqo
