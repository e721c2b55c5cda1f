// The About box and where the main window opens it, the tray icon with its
// menus, the learning-test window, the forgotten-password window and the
// grey strip.
#include "mirolan/window/about_widget.h"
#include "mirolan/window/forget_password_widget.h"
#include "mirolan/window/learn_test_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_title_widget.h"
#include "mirolan/window/system_tray.h"
#include "mirolan/window/toolbar_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/main_menu.h"
#include "libuiparts/shadow_window.h"
#include "libuiparts/tray_menu.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/version_info.h"

#include "libpagehost/web_browser_widget.h"

#include "tests/support/played_compositor.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::ScopedModalAnswerer;
using test::WaitUntil;

QString Skins()
{
    return UiDirectoryManager()->GetSkinsDirPath();
}

// Compares pixels, not file names. The null check matters: a picture that failed to load on both
// sides would give two equal empty images and pass.
bool SamePicture(const QPixmap& shown, const QString& file)
{
    return !shown.isNull() && shown.toImage() == QPixmap(file).toImage();
}

TEST(AboutWidgetTest, VersionTextFallsBackWhenTheVersionCannotBeRead)
{
    EXPECT_EQ(AboutWidget::VersionText(""), "主程序版本：0.0.0.0");
    EXPECT_EQ(AboutWidget::VersionText("2.0.1.0"), "主程序版本：2.0.1.0");
}

TEST(AboutWidgetTest, ShowsTheProgramsVersionTheSiteAndTheCopyright)
{
    AboutWidget about;
    EXPECT_EQ(about.size(), QSize(360, 192));
    EXPECT_EQ(about.windowTitle(), "关于");
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(about.GetTitleLabel()->text(), "关于");
    EXPECT_EQ(about.GetVersionLabel()->text(),
              AboutWidget::VersionText(QString::fromStdWString(GetProductVersionInfo(std::wstring()))));
    const QString site = MainMenu::OfficialSiteUrl().toString();
    EXPECT_TRUE(about.GetLinkLabel()->text().contains("href=\"" + site + "\">" + site + "</a>"));
    EXPECT_TRUE(about.GetLinkLabel()->openExternalLinks());
    EXPECT_TRUE(SamePicture(about.GetTitleStrip(), Skins() + "/default/about/title_bk.png"));
    EXPECT_TRUE(
        SamePicture(about.GetIconLabel()->pixmap(Qt::ReturnByValue), Skins() + "/default/about/icon.png"));
    EXPECT_EQ(about.GetCloseButton()->toolTip(), "关闭");
    bool copyright_shown = false;
    for (QLabel* label : about.findChildren<QLabel*>())
        copyright_shown = copyright_shown || label->text() == AboutWidget::CopyrightText();
    EXPECT_TRUE(copyright_shown);
    about.show();
    about.GetCloseButton()->click();
    EXPECT_FALSE(about.isVisible());

    StudentAboutWidget student;
    EXPECT_TRUE(SamePicture(student.GetTitleStrip(), Skins() + "/default/Common/v2/stu/title.png"));
    EXPECT_EQ(student.GetVersionLabel()->text(), about.GetVersionLabel()->text());
    // The strip is what the box paints at its top.
    const QImage painted = student.grab().toImage();
    // The reference colour is read at (100, 15) in the picture file. The box paints the strip
    // inside its shadow margin, so the same point lies further right and down by the shadow's
    // width and height.
    const QColor strip = QPixmap(Skins() + "/default/Common/v2/stu/title.png").toImage().pixelColor(100, 15);
    EXPECT_EQ(painted.pixelColor(student.shadowWidth() + 100, student.shadowHeight() + 15), strip);
}

// Which box the main window opened, and over what.
struct OpenedBox {
    // The class name is kept as text because the box itself is discarded after it has run and
    // can't be asked later.
    QString kind;
    QWidget* parent;
};

// Calls one of the window's entries and collects the boxes it runs. A list is returned so that a
// test can tell no box from one and would also notice a second.
std::vector<OpenedBox> OpenAbout(MainWindow& window, void (MainWindow::*entry)())
{
    std::vector<OpenedBox> opened;
    ScopedModalAnswerer answerer([&](QObject* dialog) {
        opened.push_back({dialog->metaObject()->className(), qobject_cast<QWidget*>(dialog)->parentWidget()});
        return 0;
    });
    (window.*entry)();
    return opened;
}

using MainWindowAboutTest = test::WindowTest;

// From the page the role decides: 0 and 1 have a box each, over the window, and 2 and 5 have none.
// The main menu and the tray open the teacher's box for each of these roles, and without a parent.
TEST_F(MainWindowAboutTest, TheHomePageOpensTheRolesBoxAndTheMenuTheTeachersBox)
{
    const struct {
        int role;
        const char* page_box;  // nullptr: none
    } cases[] = {{0, "velqo::AboutWidget"}, {1, "velqo::StudentAboutWidget"}, {2, nullptr}, {5, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        test::SetRole(c.role);
        MainWindow window;
        window.InitializeWindow();
        const auto from_page = OpenAbout(window, &MainWindow::OnShowAbout);
        if (c.page_box) {
            ASSERT_EQ(from_page.size(), 1u);
            EXPECT_EQ(from_page[0].kind, c.page_box);
            EXPECT_EQ(from_page[0].parent, &window);
        } else {
            EXPECT_TRUE(from_page.empty());
        }
        for (auto entry : {&MainWindow::OnMainMenuAboutUs, &MainWindow::OnTrayMenuAboutUs}) {
            const auto from_menu = OpenAbout(window, entry);
            ASSERT_EQ(from_menu.size(), 1u);
            EXPECT_EQ(from_menu[0].kind, "velqo::AboutWidget");
            EXPECT_EQ(from_menu[0].parent, nullptr);
        }
    }
    // Every box was discarded after it ran.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<AboutWidget*>(top), nullptr);
}

// The icon shows the tray menu; the plain menu is built from the same 13 actions, with three
// separators, but is not set as the context menu. Triggering the first action, "open", raises
// showWidget.
TEST(SystemTrayTest, OffersTheTrayMenuAndBuildsTheOlderMenuAside)
{
    SystemTray tray;
    EXPECT_FALSE(tray.isVisible());
    EXPECT_FALSE(tray.icon().isNull());
    EXPECT_EQ(tray.toolTip(), "Mirolan");
    EXPECT_EQ(tray.contextMenu(), tray.GetTrayMenu());
    QStringList texts;
    for (QAction* action : tray.GetActions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"open", "help center", "kill mummy", "clear", "optimize", "fireproof",
                                  "show speed", "soft manage", "safe notice", "rise", "login", "separate",
                                  "logout"}));
    QStringList plain;
    for (QAction* action : tray.GetPlainMenu()->actions())
        plain << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(plain, QStringList({"open", "help center", "-", "kill mummy", "clear", "-", "optimize",
                                  "fireproof", "show speed", "soft manage", "-", "safe notice", "rise",
                                  "login", "separate", "logout"}));
    EXPECT_EQ(tray.GetPlainMenu()->width(), 250);
    EXPECT_TRUE(tray.GetPlainMenu()->styleSheet().startsWith("QMenu {background:white;"));

    QSignalSpy show(&tray, &SystemTray::showWidget);
    tray.GetActions().first()->trigger();
    EXPECT_EQ(show.size(), 1);
}

// Each entry of the tray menu has to come out as the matching signal of the icon, exactly once.
// Signals are ordinary member functions in Qt, so the table can hold pointers to them and raise
// them by a call.
TEST(SystemTrayTest, TheTrayMenusEntriesLeaveAsTheIconsSignals)
{
    SystemTray tray;
    TrayMenu* menu = tray.GetTrayMenu();
    const struct {
        void (TrayMenu::*entry)();
        void (SystemTray::*signal)();
    } cases[] = {{&TrayMenu::DeviceSettings, &SystemTray::TrayMenuDeviceSettings},
                 {&TrayMenu::Update, &SystemTray::TrayMenuUpdate},
                 {&TrayMenu::Feedback, &SystemTray::TrayMenuFeedback},
                 {&TrayMenu::AboutUs, &SystemTray::TrayMenuAboutUs},
                 {&TrayMenu::Signout, &SystemTray::TrayMenuSignout}};
    for (const auto& c : cases) {
        QSignalSpy raised(&tray, c.signal);
        (menu->*c.entry)();
        EXPECT_EQ(raised.size(), 1);
    }
}

using TrayWindowTest = test::WindowTest;

TEST_F(TrayWindowTest, ConnectedToTheMainWindowItOpensAboutAndRestoresTheWindow)
{
    MainWindow window;
    window.InitializeWindow();
    SystemTray tray;
    ConnectTrayToWindow(tray, window);
    std::vector<QString> opened;
    {
        ScopedModalAnswerer answerer([&](QObject* dialog) {
            opened.push_back(dialog->metaObject()->className());
            return 0;
        });
        emit tray.TrayMenuAboutUs();
    }
    EXPECT_EQ(opened, std::vector<QString>({"velqo::AboutWidget"}));
    window.showMinimized();
    // A Context activation asks for the menu and must leave the window minimised; only Trigger,
    // the plain click, brings it back.
    emit tray.activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(window.isMinimized());
    emit tray.activated(QSystemTrayIcon::Trigger);
    // The window system may report the new state a little later, so the state is waited for and
    // not read at once.
    EXPECT_TRUE(WaitUntil([&] { return window.isVisible() && !window.isMinimized(); }, 2000));
    // Minimised again so that showWidget, the second way back, has something to restore.
    window.showMinimized();
    emit tray.showWidget();
    EXPECT_TRUE(WaitUntil([&] { return !window.isMinimized(); }, 2000));
}

test::HttpReply Html(const QByteArray& title)
{
    return test::Page("<html><head><title>" + title + "</title></head><body>" + title + "</body></html>",
                      "text/html");
}

using LearnTestWidgetTest = test::WindowTest;

TEST_F(LearnTestWidgetTest, ShowsThePageModalAndIsMadeOnce)
{
    test::HttpStub stub;
    stub.On("/test/first", Html("first"));
    stub.On("/test/second", Html("second"));
    // The caller's slot owns the window. Open() fills it when it is empty and hands out the same
    // window from then on, so closing must only hide the window.
    std::unique_ptr<LearnTestWidget> slot;
    LearnTestWidget* window = LearnTestWidget::Open(slot, stub.Url("/test/first"));
    ASSERT_EQ(window, slot.get());
    EXPECT_EQ(window->size(), QSize(1167, 737));
    EXPECT_EQ(window->shadowWidth(), 1);
    EXPECT_EQ(window->shadowHeight(), 1);
    EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), window);
    EXPECT_EQ(window->GetCloseButton()->NormalImage(),
              Skins() + "/default/MainWindow/new_button/CloseBtn1.png");
    EXPECT_EQ(window->GetCloseButton()->HoverImage(),
              Skins() + "/default/MainWindow/new_button/CloseBtn2.png");
    // The checks above compare only paths, which would also match for a picture that isn't there.
    EXPECT_TRUE(QFileInfo::exists(window->GetCloseButton()->NormalImage()));
    EXPECT_GT(window->GetCloseButton()->geometry().left(), window->width() / 2) << "at the right";
    const QString first = stub.Url("/test/first");
    ASSERT_TRUE(WaitUntil([&] { return window->GetWebView()->url() == first; }, 20000));

    window->GetCloseButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The next request shows the same window on the first page.
    EXPECT_EQ(LearnTestWidget::Open(slot, stub.Url("/test/second")), window);
    EXPECT_TRUE(window->isVisible());
    // The second address is dropped: the view still has the first page, and the loop below makes
    // sure the other page was not even requested.
    EXPECT_EQ(window->GetWebView()->url(), first);
    for (const test::CapturedRequest& request : stub.Requests())
        EXPECT_NE(request.path, "/test/second");
    window->close();
}

TEST(ForgetPasswordWidgetTest, PageUnderTheTitleBarInAShadowWindow)
{
    // As on a composed desktop: the shadow shows (without a compositor it
    // stays hidden, which the probe's own test covers).
    test::PlayedCompositor compositor;
    ASSERT_TRUE(compositor.Held());
    test::HttpStub stub;
    stub.On("/reset", Html("reset"));
    // Made with new and deleted by the test itself, to see that the shadow window goes with it.
    // Closing through the title bar must only hide the window, or the later check and the delete
    // would use a dead object.
    auto* window = new ForgetPasswordWidget(stub.Url("/reset"));
    EXPECT_EQ(window->size(), QSize(1000, 600));
    ShadowWindow* shadow = window->GetShadowWindow();
    EXPECT_EQ(shadow->size(), QSize(1010, 610));
    EXPECT_EQ(shadow->accessibleName(), "Webviewer_ShadowWindow");
    EXPECT_EQ(window->dropShadowWindow(), shadow);
    EXPECT_NE(qobject_cast<MainWindowTitleWidget*>(window->GetTitle()), nullptr);
    window->ShowWithShadow();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(window->isVisible());
    // A request at the stub shows that the page was really asked for, without depending on how it
    // is drawn.
    ASSERT_TRUE(stub.WaitForRequests(1, 20000));
    emit window->GetTitle()->CloseWidget();
    EXPECT_FALSE(window->isVisible());
    const QPointer<ShadowWindow> shadow_alive(shadow);
    delete window;
    EXPECT_TRUE(shadow_alive.isNull());

    ToolbarWidget strip;
    strip.resize(200, 50);
    // The strip keeps its height of 36 although 50 was asked for. The point (100, 18) below is
    // therefore the middle of a strip of 200x36.
    EXPECT_EQ(strip.height(), 36);
    EXPECT_EQ(strip.grab().toImage().pixelColor(100, 18), QColor(243, 242, 240));
}

}  // namespace
}  // namespace velqo
