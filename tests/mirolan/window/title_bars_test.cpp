// The title bars: role titles, the maximise button following the window's
// state, double-click and height rules, the buttons' signals, the two main
// window bars' looks and the student's drop-down.
#include "mirolan/window/main_window_title_widget.h"
#include "mirolan/window/title_main_menu.h"
#include "mirolan/window/title_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/profile_photo_label.h"

#include "libbedrock/directory_manager.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/modal_answerer.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velqo {
namespace {

// The path has no trailing slash, so callers join file names with "/". It is asked of the
// directory manager on each call, and the expected paths therefore move with the skins directory.
QString MainWindowFolder()
{
    return UiDirectoryManager()->GetSkinsDirPath() + "/default/MainWindow";
}

// The student pictures sit one level below the main window's and reuse names such as
// close_normal.png, so only the full path tells which bar's picture a button carries.
QString StudentFolder()
{
    return MainWindowFolder() + "/student";
}

// Compares the stored paths as strings and loads no picture, so a wrong folder shows up even where
// two files look alike. The checks are non-fatal: one call can report all three mismatches.
void ExpectPictures(ImagePushButton* button, const QString& normal, const QString& hover,
                    const QString& pressed)
{
    EXPECT_EQ(button->NormalImage(), normal);
    EXPECT_EQ(button->HoverImage(), hover);
    EXPECT_EQ(button->PressedImage(), pressed);
}

// The bar is a child, and Qt sends the window's own state change only to the window, so the bar is
// handed an event directly. That plain QEvent carries no state, which is why setWindowState has to
// come first: the bar can only learn the new state from elsewhere.
void ForwardStateChange(QWidget& window, TitleWidget* bar, Qt::WindowStates state)
{
    window.setWindowState(state);
    QEvent change(QEvent::WindowStateChange);
    bar->changeEvent(&change);
}

using TitleBars = test::WindowTest;

TEST_F(TitleBars, TitleFollowsTheRoleAndStaysEmptyOutsideTheRoles)
{
    // Roles 0 to 5 have titles; -1 and 6 lie just outside either end and must give an empty text,
    // not a neighbour's title.
    const std::vector<std::pair<int, QString>> titles{{0, "Mirolan-老师"},
                                                      {1, "Mirolan-学生"},
                                                      {2, "Mirolan-监课"},
                                                      {3, "Mirolan-课程顾问"},
                                                      {4, "Mirolan-班主任"},
                                                      {5, "Mirolan-技术支持"},
                                                      {-1, ""},
                                                      {6, ""}};
    for (const auto& [role, title] : titles) {
        // The role is set before the bar is built, so this checks the title a new bar starts with,
        // not a role change under a living bar. The fixture puts the role back to 0 before the
        // next test.
        test::SetRole(role);
        TitleWidget bar;
        EXPECT_EQ(bar.GetTitleLabel()->text(), title) << role;
    }
}

TEST_F(TitleBars, MaximiseButtonFollowsTheWindowStateFromTheBarsOwnFolder)
{
    struct Case {
        Qt::WindowStates state;
        QString tip;
        QString name;
    };
    // One bar goes through these states in order, so each case starts from what the last one left.
    // The final entry repeats the first to show that the button regains its tip and pictures after
    // states that emptied them. Maximized combined with Minimized must come out empty, so having
    // the Maximized flag set is not enough to get the restore look.
    const std::vector<Case> cases{{Qt::WindowMaximized, "还原", "restore"},
                                  {Qt::WindowNoState, "最大化", "maximize"},
                                  {Qt::WindowMinimized, "", ""},
                                  {Qt::WindowFullScreen, "", ""},
                                  {Qt::WindowMaximized | Qt::WindowMinimized, "", ""},
                                  {Qt::WindowMaximized, "还原", "restore"}};
    // The factories let both bar classes run through the same cases, each against its own folder.
    // A bar is made as a child of the window, which deletes it at the end of the round.
    const std::vector<std::pair<std::function<TitleWidget*(QWidget*)>, QString>> bars{
        {[](QWidget* parent) { return new MainWindowTitleWidget(parent); }, MainWindowFolder()},
        {[](QWidget* parent) { return new StudentMainWindowTitleWidget(parent); }, StudentFolder()}};
    for (const auto& [make, folder] : bars) {
        QWidget window;
        TitleWidget* bar = make(&window);
        for (const Case& c : cases) {
            ForwardStateChange(window, bar, c.state);
            ImagePushButton* button = bar->GetMaximizeButton();
            EXPECT_EQ(button->toolTip(), c.tip) << int(c.state);
            // An empty name stands for a state without a look of its own: the three paths must be
            // empty strings, not a bare folder or a leftover of the previous state.
            if (c.name.isEmpty()) {
                ExpectPictures(button, "", "", "");
            } else {
                // For the student bar in a maximised window the first path becomes
                // MainWindowFolder() + "/student/restore_normal.png".
                ExpectPictures(button, folder + "/" + c.name + "_normal.png",
                               folder + "/" + c.name + "_hover.png", folder + "/" + c.name + "_pressed.png");
            }
        }
    }
}

TEST_F(TitleBars, OtherChangeEventsLeaveTheButtonAlone)
{
    QWidget window;
    auto* bar = new MainWindowTitleWidget(&window);
    // The window really is maximised before the unrelated event arrives, so a bar that re-read the
    // state on every change event would switch to the restore look and fail here.
    window.setWindowState(Qt::WindowMaximized);
    QEvent other(QEvent::ActivationChange);
    bar->changeEvent(&other);
    EXPECT_EQ(bar->GetMaximizeButton()->toolTip(), "最大化");
    EXPECT_EQ(bar->GetMaximizeButton()->NormalImage(), MainWindowFolder() + "/maximize_normal.png");
}

TEST_F(TitleBars, DoubleClickRaisesOnceOnlyWhileEnabled)
{
    TitleWidget bar;
    QSignalSpy double_clicks(&bar, &TitleWidget::WindowDoubleClickEvent);
    auto double_click = [&bar] {
        // sendEvent delivers straight to the bar before it returns, so the spy can be read at
        // once, and no child under the point (5, 5) can take the event instead.
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    };
    double_click();
    EXPECT_EQ(double_clicks.count(), 1);
    bar.SetDoubleClickEnabled(false);
    double_click();
    // The spy's count is cumulative: still 1 means that the second double-click added nothing.
    EXPECT_EQ(double_clicks.count(), 1);
}

TEST_F(TitleBars, WithoutFreeHeightAPaintPinsTheBarAt32)
{
    for (bool free : {true, false}) {
        TitleWidget bar;
        bar.SetFreeHeight(free);
        // A fixed height sets both the minimum and the maximum to 50, so a later height of 32 can
        // only come from the bar changing its own limits, not from a plain resize.
        bar.setFixedHeight(50);
        bar.resize(300, 50);
        // grab() renders the widget into a pixmap and so runs its paint code without showing a
        // window. Without this call the bar would not have painted and the height rule would go
        // unexercised.
        bar.grab();
        EXPECT_EQ(bar.height(), free ? 50 : 32) << free;
    }
}

TEST_F(TitleBars, ButtonsOnlyRaiseSignals)
{
    TitleWidget bar;
    // Each button is paired with the signal it must raise, as a member pointer, so that one loop
    // can serve them all.
    const std::vector<std::pair<ImagePushButton*, void (TitleWidget::*)()>> buttons{
        {bar.GetRefreshButton(), &TitleWidget::RefreshCurrentWebPage},
        {bar.GetMainMenuButton(), &TitleWidget::ShowMainMenu},
        {bar.GetMinimizeButton(), &TitleWidget::MinimizeWidget},
        {bar.GetMaximizeButton(), &TitleWidget::MaximizeWidget},
        {bar.GetCloseButton(), &TitleWidget::CloseWidget}};
    for (const auto& [button, signal] : buttons) {
        // A fresh spy for each button starts from zero, so the expected count is 1 in every round.
        // click() works on a button that is not on screen, hence no show() here.
        QSignalSpy spy(&bar, signal);
        button->click();
        EXPECT_EQ(spy.count(), 1) << button->toolTip().toStdString();
    }
}

TEST_F(TitleBars, PlainBarUsesItsOwnPicturesAndNeverShowsTheMainMenuButton)
{
    TitleWidget bar;
    const QString f = MainWindowFolder();
    // Four of the plain bar's buttons reuse the hover picture for the pressed state; the main menu
    // button alone has a third picture.
    ExpectPictures(bar.GetRefreshButton(), f + "/reload_normal.png", f + "/reload_hover.png",
                   f + "/reload_hover.png");
    ExpectPictures(bar.GetMinimizeButton(), f + "/Hide2.png", f + "/Hide1.png", f + "/Hide1.png");
    ExpectPictures(bar.GetMaximizeButton(), f + "/maximize1.png", f + "/maximize2.png", f + "/maximize2.png");
    ExpectPictures(bar.GetCloseButton(), f + "/CloseBtn1.png", f + "/CloseBtn2.png", f + "/CloseBtn2.png");
    ExpectPictures(bar.GetMainMenuButton(), f + "/main_menu_normal.png", f + "/main_menu_hover.png",
                   f + "/main_menu_pressed.png");
    EXPECT_EQ(bar.GetRefreshButton()->toolTip(), "刷新");
    EXPECT_EQ(bar.GetMainMenuButton()->toolTip(), "主菜单");
    EXPECT_EQ(bar.GetMinimizeButton()->toolTip(), "最小化");
    EXPECT_EQ(bar.GetCloseButton()->toolTip(), "关闭");
    bar.show();
    // show() on the bar reaches its children only. The main menu button has no parent, so it stays
    // off screen while the close button appears along with the bar.
    EXPECT_EQ(bar.GetMainMenuButton()->parentWidget(), nullptr);
    EXPECT_FALSE(bar.GetMainMenuButton()->isVisible());
    EXPECT_TRUE(bar.GetCloseButton()->isVisible());
    EXPECT_TRUE(bar.GetTipLabel()->isHidden());
    EXPECT_EQ(bar.GetTipLabel()->width(), 400);
}

TEST_F(TitleBars, MainWindowBarTakesItsHeightFromTheBandAndSizesButtonsByPicture)
{
    MainWindowTitleWidget bar;
    const QString f = MainWindowFolder();
    const QPixmap band(f + "/title_bk.png");
    // A missing picture loads as a null pixmap of height 0, which would make the height comparison
    // below meaningless, so the test stops here.
    ASSERT_FALSE(band.isNull());
    EXPECT_EQ(bar.height(), band.height());
    EXPECT_EQ(bar.GetBrush().color(), QColor(94, 133, 200));
    EXPECT_TRUE(bar.GetTitleLabel()->isHidden());
    const std::vector<std::pair<ImagePushButton*, QString>> buttons{{bar.GetRefreshButton(), "reload"},
                                                                    {bar.GetMinimizeButton(), "minimize"},
                                                                    {bar.GetMaximizeButton(), "maximize"},
                                                                    {bar.GetCloseButton(), "close"}};
    for (const auto& [button, name] : buttons) {
        ExpectPictures(button, f + "/" + name + "_normal.png", f + "/" + name + "_hover.png",
                       f + "/" + name + "_pressed.png");
        // The expected size is read from the picture file itself, so new artwork needs no change
        // here. The emptiness check keeps a missing file from passing as a match between two empty
        // sizes.
        const QSize picture = QPixmap(f + "/" + name + "_normal.png").size();
        EXPECT_FALSE(picture.isEmpty()) << name.toStdString();
        EXPECT_EQ(button->size(), picture) << name.toStdString();
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(TitleBars, StudentBarIsDarkWithItsButtonsAtTheRightEnd)
{
    StudentMainWindowTitleWidget bar;
    const QString s = StudentFolder();
    EXPECT_EQ(bar.height(), QPixmap(s + "/logo.png").height());
    EXPECT_EQ(bar.GetBrush().color(), QColor(73, 66, 67));
    ExpectPictures(bar.GetCloseButton(), s + "/close_normal.png", s + "/close_hover.png",
                   s + "/close_pressed.png");
    ExpectPictures(bar.GetMoreButton(), s + "/main_menu_normal.png", s + "/main_menu_hover.png",
                   s + "/main_menu_pressed.png");
    EXPECT_EQ(bar.GetQuestionButton()->toolTip(), "题库");
    EXPECT_EQ(bar.GetHelpButton()->toolTip(), "用户帮助");
    EXPECT_EQ(bar.GetMoreButton()->toolTip(), "更多");
    QHBoxLayout* row = bar.GetButtonLayout();
    // The loop below starts at count() - 9, which would be negative in a shorter row. What stands
    // before the last nine items is left open.
    ASSERT_GE(row->count(), 9);
    std::vector<QWidget*> tail;
    for (int i = row->count() - 9; i < row->count(); ++i)
        tail.push_back(row->itemAt(i)->widget());
    // The separator has no accessor, so it is identified by type at index 4 of the tail. A spacer
    // there would give a null widget and fail the cast, and the fatal check guards the size() call
    // that follows.
    ASSERT_NE(qobject_cast<QProgressBar*>(tail[4]), nullptr);
    EXPECT_EQ(tail[4]->size(), QSize(1, 40));
    // tail[4] is compared with itself in this list, so its type and size checks above are what
    // test the separator. The other eight entries fix the order from left to right.
    const std::vector<QWidget*> expected{bar.GetProfilePhoto(),
                                         bar.GetQuestionButton(),
                                         bar.GetHelpButton(),
                                         bar.GetMoreButton(),
                                         tail[4],
                                         bar.GetRefreshButton(),
                                         bar.GetMinimizeButton(),
                                         bar.GetMaximizeButton(),
                                         bar.GetCloseButton()};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(row->spacing(), 15);
    EXPECT_EQ(row->contentsMargins(), QMargins(0, 0, 20, 0));
}

TEST_F(TitleBars, ProfilePhotoIsShownAt31PixelsWhateverItsShape)
{
    StudentMainWindowTitleWidget bar;
    EXPECT_EQ(bar.GetProfilePhoto()->size(), QSize(31, 31));
    // Already before a photo is set, the label holds a 31 by 31 picture.
    EXPECT_EQ(bar.GetProfilePhoto()->pixmap(Qt::ReturnByValue).size(), QSize(31, 31));
    // A wide, a tall and an exactly fitting photo: a scaling that kept the proportions without
    // cropping or padding would turn 300 by 60 into about 31 by 6.
    for (const QSize size : {QSize(300, 60), QSize(7, 90), QSize(31, 31)}) {
        QPixmap photo(size);
        photo.fill(Qt::red);
        bar.SetProfilePhoto(photo);
        const QPixmap shown = bar.GetProfilePhoto()->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.size(), QSize(31, 31));
        // Index 15 is the exact centre of 31 pixels, with 15 on either side. Red there shows that
        // the photo itself is drawn; the corners are not checked, so the shape of the cut stays
        // free.
        EXPECT_EQ(shown.toImage().pixelColor(15, 15), QColor(Qt::red));
    }
}

TEST_F(TitleBars, DropDownEntriesRaiseTheirSignals)
{
    TitleMainMenu menu;
    EXPECT_TRUE(menu.InitializeWindow());
    EXPECT_EQ(menu.objectName(), "menu");
    const QList<QAction*> actions = menu.actions();
    // The entries are reached by index from here on, so a wrong count ends the test. MoreClick
    // relies on the same order: 0 feedback, 1 about, 2 log out.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "意见反馈");
    EXPECT_EQ(actions[1]->text(), "关于我们");
    EXPECT_EQ(actions[2]->text(), "退出登录");
    QSignalSpy feedback(&menu, &TitleMainMenu::Feedback);
    QSignalSpy about(&menu, &TitleMainMenu::AboutUs);
    QSignalSpy logout(&menu, &TitleMainMenu::LogOut);
    actions[1]->trigger();
    EXPECT_EQ(about.count(), 1);
    // The sum is 0 only if neither of the other two signals fired, which catches an entry wired to
    // a neighbour's signal.
    EXPECT_EQ(feedback.count() + logout.count(), 0);
}

// Clicks "more" while the drop-down is answered by choose (an entry index,
// or -1 to close it without a choice); returns the bar's signals in order.
QStringList MoreClick(int choose)
{
    StudentMainWindowTitleWidget bar;
    bar.resize(800, bar.height());
    bar.show();
    QStringList order;
    QObject::connect(&bar, &StudentMainWindowTitleWidget::FeedbackMenu, [&] { order << "FeedbackMenu"; });
    QObject::connect(&bar, &StudentMainWindowTitleWidget::AboutMenu, [&] { order << "AboutMenu"; });
    QObject::connect(&bar, &StudentMainWindowTitleWidget::LogOutMenu, [&] { order << "LogOutMenu"; });
    QObject::connect(&bar, &StudentMainWindowTitleWidget::MouseRelease, [&] { order << "MouseRelease"; });
    // The answerer has to be in place before the click, since the menu's run is answered from
    // inside mouseClick. It is declared after bar and order, so it goes away before the objects
    // its callback refers to.
    test::ScopedModalAnswerer answerer([&](QObject* dialog) {
        auto* menu = qobject_cast<TitleMainMenu*>(dialog);
        EXPECT_EQ(menu, bar.GetMenu());
        order << "menu";
        // The EXPECT above does not stop the callback, so a dialog of another type, which casts to
        // null, must be kept from being dereferenced.
        if (menu && choose >= 0)
            menu->actions().at(choose)->trigger();
        return 0;
    });
    QTest::mouseClick(bar.GetMoreButton(), Qt::LeftButton);
    // One click must lead to exactly one modal run.
    EXPECT_EQ(answerer.count(), 1);
    return order;
}

TEST_F(TitleBars, MoreRunsTheMenuThenReportsTheReleaseAfterTheChosenEntry)
{
    // With 2 the answerer notes "menu" and triggers the log-out entry, whose signal arrives before
    // the run ends; MouseRelease follows last. With -1 nothing is triggered, yet the release is
    // still reported.
    EXPECT_EQ(MoreClick(2), QStringList({"menu", "LogOutMenu", "MouseRelease"}));
    EXPECT_EQ(MoreClick(0), QStringList({"menu", "FeedbackMenu", "MouseRelease"}));
    EXPECT_EQ(MoreClick(-1), QStringList({"menu", "MouseRelease"}));
}

TEST_F(TitleBars, StudentBarButtonsRaiseTheirSignals)
{
    StudentMainWindowTitleWidget bar;
    QSignalSpy question(&bar, &StudentMainWindowTitleWidget::QuestionBank);
    QSignalSpy help(&bar, &StudentMainWindowTitleWidget::UserHelp);
    bar.GetQuestionButton()->click();
    EXPECT_EQ(question.count(), 1);
    // Checked between the two clicks, so a question button that also raised the help signal would
    // be caught.
    EXPECT_EQ(help.count(), 0);
    bar.GetHelpButton()->click();
    EXPECT_EQ(help.count(), 1);
}

}  // namespace
}  // namespace velqo
