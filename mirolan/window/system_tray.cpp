/*
 * Puts the client's icon in the system tray and turns menu choices into signals. The constructor
 * creates the actions, connects the TrayMenu and sets it as the icon's context menu, then fills a
 * plain menu and gives the actions their texts. ConnectTrayToWindow joins these signals, and the
 * icon's own activation, to the main window's slots, so the tray itself needs no knowledge of what
 * they do.
 */
#include "mirolan/window/system_tray.h"

#include "mirolan/window/main_window.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/tray_menu.h"

#include "libbedrock/directory_manager.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace velqo {

namespace {

// The highlight applies to enabled items; a disabled one under the pointer keeps a transparent
// background.
const char kPlainMenuStyle[] =
    "QMenu {background:white;border:1px solid lightgray;}QMenu::item {padding:0px 100px 0px 20px;height:25px;}"
    "QMenu::item:selected:enabled {background:lightgray;color:white;}QMenu::item:selected:!enabled "
    "{background:transparent;}QMenu::separator {height:1px;background:lightgray;margin:2px 0px 2px 0px;}";

}  // namespace

SystemTray::SystemTray(QObject* parent) : QSystemTrayIcon(parent)
{
    setIcon(QIcon(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/LoginForm/logo.png")));
    plain_menu_ = std::make_unique<QMenu>();
    plain_menu_->setStyleSheet(QString::fromLatin1(kPlainMenuStyle));
    plain_menu_->setFixedWidth(250);
    // Must come before FillPlainMenu and TranslateActions, which use the action pointers
    // unchecked.
    CreateActions();
    tray_menu_ = std::make_unique<TrayMenu>();
    connect(tray_menu_.get(), &TrayMenu::DeviceSettings, this, &SystemTray::TrayMenuDeviceSettings);
    connect(tray_menu_.get(), &TrayMenu::Update, this, &SystemTray::TrayMenuUpdate);
    connect(tray_menu_.get(), &TrayMenu::Feedback, this, &SystemTray::TrayMenuFeedback);
    connect(tray_menu_.get(), &TrayMenu::AboutUs, this, &SystemTray::TrayMenuAboutUs);
    connect(tray_menu_.get(), &TrayMenu::Signout, this, &SystemTray::TrayMenuSignout);
    setContextMenu(tray_menu_.get());
    FillPlainMenu();
    TranslateActions();
}

// The menus are owned here (no parent of theirs would delete them).
SystemTray::~SystemTray()
{
    // setContextMenu does not take ownership. The menus are destroyed after this body but before
    // the QSystemTrayIcon base, so the icon has to let go of its menu first.
    setContextMenu(nullptr);
}

bool SystemTray::eventFilter(QObject* watched, QEvent* event)
{
    // Passes the event to the default filter, which holds nothing back.
    return QObject::eventFilter(watched, event);
}

void SystemTray::CreateActions()
{
    // The list holds the addresses of the member pointers so that the loop can fill them in. A new
    // action has to be added here, or its pointer is never given an object. The tray is the parent
    // and deletes the actions.
    for (QAction** action :
         {&open_, &help_center_, &kill_mummy_, &clear_, &optimize_, &fireproof_, &show_speed_, &soft_manage_,
          &safe_notice_, &rise_, &login_, &separate_, &logout_})
        *action = new QAction(this);
    connect(open_, &QAction::triggered, this, &SystemTray::showWidget);
    // This logout quits the application directly, unlike the TrayMenu's sign-out, which is passed
    // on as a signal.
    connect(logout_, &QAction::triggered, qApp, &QCoreApplication::quit);
}

void SystemTray::FillPlainMenu()
{
    // Adding an action to a menu does not hand over ownership, so the actions stay with the tray.
    QMenu* menu = plain_menu_.get();
    menu->addAction(open_);
    menu->addAction(help_center_);
    menu->addSeparator();
    menu->addAction(kill_mummy_);
    menu->addAction(clear_);
    menu->addSeparator();
    menu->addAction(optimize_);
    menu->addAction(fireproof_);
    menu->addAction(show_speed_);
    menu->addAction(soft_manage_);
    menu->addSeparator();
    menu->addAction(safe_notice_);
    menu->addAction(rise_);
    menu->addAction(login_);
    menu->addAction(separate_);
    menu->addAction(logout_);
}

void SystemTray::TranslateActions()
{
    // The tooltip is a fixed text, while the action texts go through tr(). They are looked up at
    // the time of the call, so a translator must be installed beforehand to have an effect.
    setToolTip(QStringLiteral("Mirolan"));
    open_->setText(tr("open"));
    help_center_->setText(tr("help center"));
    kill_mummy_->setText(tr("kill mummy"));
    clear_->setText(tr("clear"));
    optimize_->setText(tr("optimize"));
    fireproof_->setText(tr("fireproof"));
    show_speed_->setText(tr("show speed"));
    soft_manage_->setText(tr("soft manage"));
    safe_notice_->setText(tr("safe notice"));
    rise_->setText(tr("rise"));
    login_->setText(tr("login"));
    separate_->setText(tr("separate"));
    logout_->setText(tr("logout"));
}

QList<QAction*> SystemTray::GetActions() const
{
    // Same order as in CreateActions and in the plain menu, without the separators.
    return {open_,        help_center_, kill_mummy_, clear_, optimize_, fireproof_, show_speed_,
            soft_manage_, safe_notice_, rise_,       login_, separate_, logout_};
}

void ConnectTrayToWindow(SystemTray& tray, MainWindow& window)
{
    // Qt drops these connections when either object is destroyed, so tray and window may go in any
    // order.
    QObject::connect(&tray, &SystemTray::showWidget, &window, &MainWindow::showWidget);
    QObject::connect(&tray, &SystemTray::TrayMenuDeviceSettings, &window,
                     &MainWindow::OnTrayMenuDeviceSettings);
    QObject::connect(&tray, &SystemTray::TrayMenuUpdate, &window, &MainWindow::OnTrayMenuUpdate);
    QObject::connect(&tray, &SystemTray::TrayMenuFeedback, &window, &MainWindow::OnTrayMenuFeedback);
    QObject::connect(&tray, &SystemTray::TrayMenuAboutUs, &window, &MainWindow::OnTrayMenuAboutUs);
    QObject::connect(&tray, &SystemTray::TrayMenuSignout, &window, &MainWindow::OnTrayMenuSignout);
    QObject::connect(&tray, &QSystemTrayIcon::activated, &window, &MainWindow::iconIsActived);
}

}  // namespace velqo
