/*
 * Fills the menu with actions whose triggering is forwarded directly to the menu's own signals.
 * InitWindow creates the actions first and sets their texts afterwards, since TranslateActions
 * uses the stored action pointers.
 */
#include "libuiparts/main_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace velqo {

MainMenu::MainMenu(QWidget* parent) : Menu(parent)
{
    InitWindow();
}

MainMenu::~MainMenu() = default;

QUrl MainMenu::OfficialSiteUrl()
{
    return QUrl(QStringLiteral("https://www.mirolan.com/"));
}

void MainMenu::InitWindow()
{
    setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
    CreateActions();
    TranslateActions();
}

void MainMenu::CreateActions()
{
    // Each action starts without text and is owned by the menu. The call order below is the order
    // shown, and triggered's checked argument is dropped because the signals take none.
    auto add = [this](const char* picture, void (MainMenu::*signal)()) {
        auto* action = new QAction(QIcon(MenuPicturePath(QLatin1String(picture))), QString(), this);
        addAction(action);
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    device_settings_ = add("/setting.png", &MainMenu::DeviceSettings);
    update_ = add("/update.png", &MainMenu::Update);
    signout_ = add("/quit.png", &MainMenu::Signout);
    addSeparator();
    official_home_ = add("/home.png", &MainMenu::OfficalHome);
    feedback_ = add("/help.png", &MainMenu::Feedback);
    about_ = add("/about.png", &MainMenu::AboutUs);
}

void MainMenu::TranslateActions()
{
    device_settings_->setText(QStringLiteral("设备设置"));
    update_->setText(QStringLiteral("升级"));
    signout_->setText(QStringLiteral("退出"));
    official_home_->setText(QStringLiteral("Mirolan官网"));
    feedback_->setText(QStringLiteral("反馈问题"));
    about_->setText(QStringLiteral("关于Mirolan"));
}

void MainMenu::showPage()
{
    // Called directly there is no action to read: nothing to open.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // toInt gives 0 for an empty or non-numeric name, so such an action opens the site too, while
    // "4" opens nothing.
    const int page = action->objectName().toInt();
    if (page >= 0 && page <= 3)
        QDesktopServices::openUrl(OfficialSiteUrl());
}

}  // namespace velqo
