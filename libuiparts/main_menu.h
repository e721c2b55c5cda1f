#pragma once

#include "libuiparts/menu.h"

class QAction;

namespace velqo {

// The drop-down of the main window. Each entry only emits its signal; the
// owner decides what it does.
class MainMenu : public Menu {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* parent = nullptr);
    ~MainMenu() override;

    // The product's official web site, opened by showPage.
    static QUrl OfficialSiteUrl();

signals:
    void DeviceSettings();
    void Update();
    void Signout();
    // Part of the interface; no entry emits it.
    void OnlineHelp();
    void OfficalHome();
    void Feedback();
    void AboutUs();

private slots:
    // For actions connected to it: object names 0 to 3 (or none) open the
    // official site in the system browser.
    void showPage();

private:
    void InitWindow();
    void CreateActions();
    void TranslateActions();

    QAction* device_settings_ = nullptr;
    QAction* update_ = nullptr;
    QAction* signout_ = nullptr;
    QAction* official_home_ = nullptr;
    QAction* feedback_ = nullptr;
    QAction* about_ = nullptr;
};

}  // namespace velqo
