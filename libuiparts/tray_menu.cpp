/*
 * Builds the menu entries and links each one to a signal of the menu itself, so whoever connects
 * to the menu decides what an entry does. CreateActions makes the entries with empty texts and
 * sets the pointers that TranslateActions uses, so it has to run first.
 */
#include "libuiparts/tray_menu.h"

#include <QAction>

namespace velqo {

TrayMenu::TrayMenu(QWidget* parent) : Menu(parent)
{
    InitWindow();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::InitWindow()
{
    setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
    CreateActions();
    TranslateActions();
}

void TrayMenu::CreateActions()
{
    auto add = [this](const char* picture, void (TrayMenu::*signal)()) {
        auto* action = new QAction(QIcon(MenuPicturePath(QLatin1String(picture))), QString(), this);
        addAction(action);
        // Signal to signal: the checked flag of triggered is dropped, since the menu's signals
        // take no arguments.
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    device_settings_ = add("/setting.png", &TrayMenu::DeviceSettings);
    update_ = add("/update.png", &TrayMenu::Update);
    feedback_ = add("/help.png", &TrayMenu::Feedback);
    about_ = add("/about.png", &TrayMenu::AboutUs);
    signout_ = add("/quit.png", &TrayMenu::Signout);
}

void TrayMenu::TranslateActions()
{
    device_settings_->setText(QStringLiteral("设备设置"));
    update_->setText(QStringLiteral("升级"));
    feedback_->setText(QStringLiteral("反馈建议"));
    about_->setText(QStringLiteral("关于"));
    signout_->setText(QStringLiteral("退出"));
}

}  // namespace velqo
