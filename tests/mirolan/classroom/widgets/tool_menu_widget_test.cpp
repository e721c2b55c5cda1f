/*
 * Builds real ToolMenuWidget objects and reads back their geometry, style sheets, tool tips and
 * signals. Each test creates its own menu, so nothing carries over from one to the next. Expected
 * picture paths come from one helper that asks for the skins directory at run time. Signal spies
 * are attached before the clicks, because a spy records only what is emitted after it is made.
 */
#include "mirolan/classroom/widgets/tool_menu_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace velqo {
namespace {

// Comparing the whole path, not just the file name, makes a right picture from a wrong folder fail
// too. Names are relative to the classroom folder of the default skin.
QString Picture(const char* name)
{
    return UiDirectoryManager()->GetSkinsDirPath() + "/default/ClassRoom/" + name;
}

// The pictures are listed in the order they must be found in the style sheet, and a name may
// repeat: delay1.png stands first and third and has to be found twice.
struct Entry {
    QWidget* widget;
    const char* tool_tip;
    std::vector<const char*> pictures;
};

TEST(ToolMenu, HoldsTheThreeActionsInOrderOnTheWideStrip)
{
    // Declared before the menu so that it is destroyed after it. In the other order a Qt parent
    // would delete a child that lives on the stack.
    QWidget companion;
    ToolMenuWidget menu(&companion);
    EXPECT_EQ(menu.objectName(), "toolmenu");
    EXPECT_EQ(menu.size(), QSize(219, 40));
    EXPECT_TRUE(menu.isWindow());
    EXPECT_TRUE(menu.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(menu.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(menu.styleSheet().contains("url(" + Picture("tool_menu.png") + ")"));
    EXPECT_EQ(menu.GetLayout()->contentsMargins(), QMargins(20, 0, 20, 0));

    const Entry entries[] = {
        {menu.GetAuthorizeCheckBox(),
         "授权白板",
         {"unauthorized.png", "authorized.png", "unauthorized_enable.png"}},
        {menu.GetDelayButton(), "延长课时", {"delay1.png", "delay2.png", "delay1.png", "delay3.png"}},
        {menu.GetRequestSpeakButton(),
         "申请主讲",
         {"request_speak1.png", "request_speak2.png", "request_speak1.png", "request_speak3.png"}},
    };
    // Fatal, because the loop dereferences itemAt(i), which is null past the end of the layout.
    ASSERT_EQ(menu.GetLayout()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Entry& e = entries[i];
        EXPECT_EQ(menu.GetLayout()->itemAt(i)->widget(), e.widget);
        EXPECT_EQ(e.widget->toolTip(), QString::fromUtf8(e.tool_tip));
        // The pictures appear in the style in the order of its states.
        const QString sheet = e.widget->styleSheet();
        int from = 0;
        for (const char* picture : e.pictures) {
            const int at = sheet.indexOf("url(" + Picture(picture) + ")", from);
            EXPECT_GE(at, 0) << picture << " in " << sheet.toStdString();
            // Moving one past the last hit forces the next picture to come later in the text.
            // After a miss, at is -1 and from returns to 0, so one missing picture does not make
            // the following ones fail as well.
            from = at + 1;
        }
    }
    EXPECT_TRUE(menu.GetAuthorizeCheckBox()->styleSheet().contains("width: 52px;height: 40px;"));
    EXPECT_EQ(menu.GetDelayButton()->size(), QSize(52, 40));
    EXPECT_EQ(menu.GetRequestSpeakButton()->size(), QSize(52, 40));
}

TEST(ToolMenu, EachActionEmitsItsOwnSignalOnly)
{
    ToolMenuWidget menu(nullptr);
    menu.show();
    QSignalSpy authorized(&menu, &ToolMenuWidget::sigAuthorized);
    QSignalSpy delay(&menu, &ToolMenuWidget::sigDelayCourse);
    QSignalSpy speak(&menu, &ToolMenuWidget::sigRequestSpeak);
    QSignalSpy choose(&menu, &ToolMenuWidget::ChooseChanged);
    // The numbers are running totals, not counts per click, so a click that also fires a
    // neighbour's signal shows up in the same row. The second row expects 2 because both toggles
    // of the check box emit.
    const struct {
        QAbstractButton* button;
        int authorized, delay, speak;
    } clicks[] = {
        {menu.GetAuthorizeCheckBox(), 1, 0, 0},
        // Unchecking authorises as well: the receiver decides from its own state.
        {menu.GetAuthorizeCheckBox(), 2, 0, 0},
        {menu.GetDelayButton(), 2, 1, 0},
        {menu.GetRequestSpeakButton(), 2, 1, 1},
    };
    // Mirrors the check box, which has to start unchecked: true after the first click, false after
    // the second.
    bool checked = false;
    for (const auto& c : clicks) {
        c.button->click();
        EXPECT_EQ(authorized.count(), c.authorized);
        EXPECT_EQ(delay.count(), c.delay);
        EXPECT_EQ(speak.count(), c.speak);
        if (c.button == menu.GetAuthorizeCheckBox()) {
            checked = !checked;
            EXPECT_EQ(menu.GetAuthorizeCheckBox()->isChecked(), checked);
        }
    }
    // A real mouse click goes the same way.
    QTest::mouseClick(menu.GetDelayButton(), Qt::LeftButton);
    // One from the loop and one from the mouse.
    EXPECT_EQ(delay.count(), 2);
    EXPECT_EQ(choose.count(), 0);
}

TEST(ToolMenu, DisabledActionsStayQuiet)
{
    ToolMenuWidget menu(nullptr);
    menu.show();
    QSignalSpy authorized(&menu, &ToolMenuWidget::sigAuthorized);
    QSignalSpy delay(&menu, &ToolMenuWidget::sigDelayCourse);
    QSignalSpy speak(&menu, &ToolMenuWidget::sigRequestSpeak);
    menu.SetAuthorizeEnabled(false);
    menu.SetDelayEnabled(false);
    menu.SetRequestSpeakEnabled(false);
    // The casts give the braced list one element type; the three getters do not all return the
    // same pointer type.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(menu.GetAuthorizeCheckBox()),
                                    static_cast<QAbstractButton*>(menu.GetDelayButton()),
                                    static_cast<QAbstractButton*>(menu.GetRequestSpeakButton())}) {
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Counts cannot be negative, so a sum of 0 means each of the three is 0.
    EXPECT_EQ(authorized.count() + delay.count() + speak.count(), 0);

    // Turning one action back on must leave the other two as they were: the three switches are
    // independent.
    menu.SetDelayEnabled(true);
    EXPECT_TRUE(menu.GetDelayButton()->isEnabled());
    EXPECT_FALSE(menu.GetAuthorizeCheckBox()->isEnabled());
    EXPECT_FALSE(menu.GetRequestSpeakButton()->isEnabled());
}

TEST(ToolMenu, HidingTheDelayNarrowsTheStripAndShowingItRestoresIt)
{
    ToolMenuWidget menu(nullptr);
    // isVisible() is true only when the window itself is shown, so without this the visibility
    // checks below could not tell a hidden button from a shown one.
    menu.show();
    menu.SetDelayVisible(false);
    EXPECT_EQ(menu.size(), QSize(115, 40));
    EXPECT_TRUE(menu.styleSheet().contains("url(" + Picture("tool_menu1.png") + ")"));
    EXPECT_EQ(menu.GetLayout()->contentsMargins(), QMargins(15, 0, 20, 0));
    EXPECT_FALSE(menu.GetDelayButton()->isVisible());
    EXPECT_TRUE(menu.GetRequestSpeakButton()->isVisible());

    menu.SetDelayVisible(true);
    EXPECT_EQ(menu.size(), QSize(219, 40));
    EXPECT_TRUE(menu.styleSheet().contains("url(" + Picture("tool_menu.png") + ")"));
    // Shows that the narrow background was replaced, not merely followed by the wide one.
    EXPECT_FALSE(menu.styleSheet().contains("tool_menu1.png"));
    EXPECT_EQ(menu.GetLayout()->contentsMargins(), QMargins(20, 0, 20, 0));
    EXPECT_TRUE(menu.GetDelayButton()->isVisible());
}

}  // namespace
}  // namespace velqo
