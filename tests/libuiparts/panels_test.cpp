/*
 * Checks the level picture and chat signal of MessagePanel, the search signal of SearchPanel and
 * the stacking of widgets in WebDialog. The level tests run on a fixture that writes four icons,
 * each with its own colour and width, so pixels and image width both reveal which icons were
 * drawn. Child widgets are found by object name, which makes those names part of what the tests
 * depend on.
 */
#include "libuiparts/message_panel.h"
#include "libuiparts/search_panel.h"
#include "libuiparts/web_dialog.h"
#include "tests/libuiparts/test_pictures.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <climits>

#include <gtest/gtest.h>

namespace velqo {
namespace {

const QColor kIcon4(200, 0, 0);
const QColor kIcon3(0, 200, 0);
const QColor kIcon2(0, 0, 200);
const QColor kIcon1(200, 200, 0);

// The level icons are read relative to the working folder.
class LevelIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        const QString folder = test::TestEnvironment::MakeFolder("levels");
        // The widths 10, 8, 6 and 4 stand for the digits of 64, 16, 4 and 1. Each icon is drawn 2
        // pixels wider, so they add 12, 10, 8 and 6 to the image.
        test::WritePicture(folder + "/Leaves/Extend/04.png", QSize(10, 12), kIcon4);
        test::WritePicture(folder + "/Leaves/Extend/03.png", QSize(8, 12), kIcon3);
        test::WritePicture(folder + "/Leaves/Extend/02.png", QSize(6, 12), kIcon2);
        test::WritePicture(folder + "/Leaves/Extend/01.png", QSize(4, 12), kIcon1);
        QDir::setCurrent(folder);
    }
    // The working folder belongs to the whole process; later tests would resolve relative paths
    // wrongly if it were not put back.
    void TearDown() override { QDir::setCurrent(previous_); }

    QString previous_;
};

TEST_F(LevelIcons, LevelIsDrawnAsBaseFourDigitsLargestFirst)
{
    MessagePanel panel;
    QImage out;
    panel.UserLevel(5, out);  // 5 = 1 x 4 + 1
    ASSERT_EQ(out.size(), QSize(8 + 6, 12));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(out.pixelColor(0, 5), kIcon2);
    EXPECT_EQ(out.pixelColor(7, 5), kIcon2);  // stretched to w + 2
    EXPECT_EQ(out.pixelColor(8, 5), kIcon1);
    EXPECT_EQ(out.pixelColor(13, 5), kIcon1);

    panel.UserLevel(64, out);
    EXPECT_EQ(out.size(), QSize(12, 12));
    EXPECT_EQ(out.pixelColor(6, 6), kIcon4);

    // Zero and negative levels leave the caller's image untouched, so it still has the size from
    // level 64.
    panel.UserLevel(0, out);
    EXPECT_EQ(out.size(), QSize(12, 12));  // unchanged
    panel.UserLevel(-3, out);
    EXPECT_EQ(out.size(), QSize(12, 12));

    // 1 + 8 + 48 + 128 = 185, drawn as two, three, two and one icons: 24 + 30 + 16 + 6 = 76
    // pixels.
    panel.UserLevel(1 + 2 * 4 + 3 * 16 + 2 * 64, out);
    EXPECT_EQ(out.width(), 2 * 12 + 3 * 10 + 2 * 8 + 1 * 6);
}

TEST_F(LevelIcons, HugeLevelsStayASmallImage)
{
    MessagePanel panel;
    QImage out;
    panel.UserLevel(INT_MAX, out);
    EXPECT_FALSE(out.isNull());
    // INT_MAX is 33554431 x 64 + 63, which would need millions of the largest icon. The bound
    // allows 16 of them plus three of each other: 192 + 30 + 24 + 18 = 264 pixels.
    EXPECT_LE(out.width(), 16 * 12 + 3 * 10 + 3 * 8 + 3 * 6);
}

TEST(MessagePanel, ChatGoesToTheOtherUserWhenTheirNumberShows)
{
    MessagePanel panel;
    QSignalSpy chats(&panel, &MessagePanel::sigStartToChat);
    panel.addMsg("missing.png", "<b>Nick</b>", "own sign", 42, 1);
    panel.addMsg("missing.png", "Other", "their sign", 77, 2);
    panel.ShowMsgInfo(true, 0);
    panel.slotChat();
    panel.ShowMsgInfo(false, 1);
    panel.slotChat();
    ASSERT_EQ(chats.count(), 2);
    // The signal carries the second argument of ShowMsgInfo and then the user number: 42 after
    // true, 77 after false.
    EXPECT_EQ(chats.at(0), (QList<QVariant>{0, 42}));
    EXPECT_EQ(chats.at(1), (QList<QVariant>{1, 77}));

    auto* signature = panel.findChild<QLineEdit*>("style_lineedit");
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->text(), "own sign");
    EXPECT_FALSE(signature->isEnabled());
    panel.ShowMsgInfo(true, 0);
    EXPECT_TRUE(signature->isEnabled());
    EXPECT_EQ(signature->placeholderText(), "编辑个性签名");
    auto* nick = panel.findChild<QLabel*>("nick_name_label_");
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(nick->text(), "Other");
    EXPECT_EQ(nick->textFormat(), Qt::PlainText);
}

TEST(SearchPanel, KindFollowsTheCheckedTab)
{
    SearchPanel panel;
    panel.findChild<QLineEdit*>()->setText("teacher li");
    QSignalSpy searches(&panel, &SearchPanel::sigSendSearchInfo);
    panel.SetGroupBtnStatus(false);
    panel.sendSearchInfo();
    panel.sendSearchUsers();
    panel.sendSearchInfo();
    panel.sendSearchGroups();
    // 13 goes with groups and 12 with people. sendSearchInfo repeats the kind of the checked tab,
    // while the other two calls switch the tab as well as search.
    const QList<QVariant> expected[] = {
        {"teacher li", 13}, {"teacher li", 12}, {"teacher li", 12}, {"teacher li", 13}};
    ASSERT_EQ(searches.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(searches.at(i), expected[i]) << i;
    // Both tabs share one object name, so they are told apart by order: people first, then groups.
    const auto tabs = panel.findChildren<QPushButton*>("serach_people_and_group");
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_FALSE(tabs[0]->isChecked());
    EXPECT_TRUE(tabs[1]->isChecked());
    EXPECT_NE(panel.findChild<QPushButton*>("search_btn_"), nullptr);
}

TEST(WebDialog, StacksItsWidgetsAtAFixedSize)
{
    WebDialog dialog;
    dialog.setWebSize(300, 200);
    // The labels start without a parent; adding them makes the dialog their parent, which then
    // deletes them.
    auto* first = new QLabel("one");
    auto* second = new QLabel("two");
    dialog.webDialogAddWidget(first, 1);
    dialog.webDialogAddWidget(second, 2);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    EXPECT_EQ(first->parent(), &dialog);
    dialog.show();
    EXPECT_EQ(first->y(), 0);
    EXPECT_EQ(second->y(), first->height());
}

}  // namespace
}  // namespace velqo
