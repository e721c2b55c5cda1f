#pragma once

#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

namespace velqo {

class MainWindow;
class TrayMenu;

// The client's notification-area icon. A right click opens the widget
// library's tray menu, whose five entries leave as this icon's signals; an
// older menu of thirteen actions is built beside it but never attached.
// The owner shows the icon and connects it to the main window.
class SystemTray : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QMenu* GetPlainMenu() const { return plain_menu_.get(); }
    TrayMenu* GetTrayMenu() const { return tray_menu_.get(); }
    // The thirteen actions in their order (open ... logout).
    QList<QAction*> GetActions() const;

signals:
    void showWidget();
    void TrayMenuDeviceSettings();
    void TrayMenuUpdate();
    void TrayMenuFeedback();
    void TrayMenuAboutUs();
    void TrayMenuSignout();

private:
    void CreateActions();
    void FillPlainMenu();
    void TranslateActions();

    std::unique_ptr<QMenu> plain_menu_;
    QAction* open_ = nullptr;
    QAction* help_center_ = nullptr;
    QAction* kill_mummy_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* optimize_ = nullptr;
    QAction* fireproof_ = nullptr;
    QAction* show_speed_ = nullptr;
    QAction* soft_manage_ = nullptr;
    QAction* safe_notice_ = nullptr;
    QAction* rise_ = nullptr;
    QAction* login_ = nullptr;
    QAction* separate_ = nullptr;
    QAction* logout_ = nullptr;
    std::unique_ptr<TrayMenu> tray_menu_;
};

// What a caller that shows the icon connects: the menu entries, "open" and
// clicks on the icon reach the main window's receivers.
void ConnectTrayToWindow(SystemTray& tray, MainWindow& window);

}  // namespace velqo
