/*
 * Exercises the rows of the member and chat lists together with the text box that chat rows use
 * for their message. Child widgets are looked up by type or size and then clicked or inspected.
 * Head pictures are flat colours written to disk by the test helpers, so one pixel of an icon
 * tells which picture is in use. The shaking head is driven by real time, so that test waits in
 * short steps instead of expecting an immediate change.
 */
#include "libuiparts/list_widget.h"
#include "libuiparts/list_widget_item.h"
#include "libuiparts/message_browser.h"
#include "libuiparts/message_list_widget_item.h"
#include "tests/libuiparts/test_pictures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velqo {
namespace {

const QColor kHead(0, 0, 200);
const QColor kHand(255, 160, 0);

// The row names pictures relative to the program's skin folder.
QString FromSkins(const QString& path)
{
    // A file outside the skin folder gets a path that climbs out with ".." steps, which lets a
    // picture from another folder serve as a head icon.
    return QDir(QCoreApplication::applicationDirPath() + "/skins/").relativeFilePath(path);
}

// A row prepared with a user id and a known head picture. The pointers are borrowed from the row's
// own children and die with it. The two check boxes are told apart by child order alone, camera
// first and mic second, so swapping them in the row would swap them here.
struct MemberRow {
    ListWidgetItem row;
    QPushButton* head = nullptr;
    QCheckBox* camera = nullptr;
    QCheckBox* mic = nullptr;
    QLabel* name = nullptr;

    MemberRow()
    {
        head = row.findChild<QPushButton*>();
        const auto toggles = row.findChildren<QCheckBox*>();
        camera = toggles.at(0);
        mic = toggles.at(1);
        name = row.findChild<QLabel*>();
        row.SetUID("u42");
        QString head_name = FromSkins(test::WritePicture(
            test::TestEnvironment::MakeFolder("heads") + "/head.png", QSize(20, 20), kHead));
        row.SetHeadIcon(head_name);
    }
    // Asks for the icon afresh each time, because a camera click changes the button's icon.
    QColor IconAt(int x, int y) { return head->icon().pixmap(53, 54).toImage().pixelColor(x, y); }
};

TEST(ListWidgetItem, CameraClickReportsAndTogglesTheRaisedHand)
{
    // Declared ahead of the row, so it is constructed before the row and destroyed after it.
    test::ProgramSkin hand("default/ClassRoom/raise_hand.png", QSize(20, 20), kHand);
    MemberRow m;
    EXPECT_EQ(m.head->iconSize(), QSize(53, 54));
    EXPECT_EQ(m.IconAt(5, 5), kHead);
    EXPECT_EQ(m.IconAt(50, 50), kHead);  // stretched to 53 x 54
    QSignalSpy camera(&m.row, &ListWidgetItem::CameraStateChanged);

    m.camera->click();
    ASSERT_EQ(camera.count(), 1);
    EXPECT_EQ(camera.at(0).at(0).toBool(), true);
    EXPECT_EQ(camera.at(0).at(1).toString(), "u42");
    // The hand is 20 x 20 and lies over the top left of the head picture: (5, 5) turns to the hand
    // colour while (40, 40) still shows the head. The second click must bring the bare head back.
    EXPECT_EQ(m.IconAt(5, 5), kHand);
    EXPECT_EQ(m.IconAt(40, 40), kHead);

    m.camera->click();
    EXPECT_EQ(camera.at(1).at(0).toBool(), false);
    EXPECT_EQ(m.IconAt(5, 5), kHead);
}

TEST(ListWidgetItem, MicClickShakesTheHeadUntilItIsClicked)
{
    MemberRow m;
    m.row.resize(400, 70);
    m.row.show();
    QSignalSpy mic(&m.row, &ListWidgetItem::MicStateChanged);
    // Read after show(), once the layout has placed the button; a position taken earlier could
    // differ from the one the shake starts at.
    const QPoint origin = m.head->pos();

    m.mic->click();
    ASSERT_EQ(mic.count(), 1);
    EXPECT_TRUE(mic.at(0).at(0).toBool());
    EXPECT_EQ(mic.at(0).at(1).toString(), "u42");
    EXPECT_EQ(m.head->cursor().shape(), Qt::PointingHandCursor);
    bool moved = false;
    // Polls up to 200 times at 25 ms, about five seconds, and stops at the first displacement.
    // Every sample, including one at rest, must stay within 6 pixels to the left and 3 upwards of
    // the origin.
    for (int i = 0; i < 200 && !moved; ++i) {  // generous for a busy machine
        QTest::qWait(25);
        const QPoint offset = m.head->pos() - origin;
        EXPECT_LE(offset.x(), 0);
        EXPECT_GE(offset.x(), -6);
        EXPECT_LE(offset.y(), 0);
        EXPECT_GE(offset.y(), -3);
        moved = offset != QPoint();
    }
    EXPECT_TRUE(moved);

    m.head->click();
    EXPECT_EQ(m.head->pos(), origin);
    EXPECT_EQ(m.head->cursor().shape(), Qt::ArrowCursor);
    // Gives a shake that was still running time to move the button again, so the next check proves
    // that the click stopped it and did not just reset the position.
    QTest::qWait(60);
    EXPECT_EQ(m.head->pos(), origin);

    // A second shake returns to the first origin even after the button moved.
    m.head->move(origin + QPoint(10, 0));
    m.row.StartRaiseHandAnimat();
    QTest::qWait(60);
    m.head->click();
    EXPECT_EQ(m.head->pos(), origin);
}

TEST(ListWidgetItem, LongNamesAreElidedInTheMiddleAsPlainText)
{
    MemberRow m;
    QString name = QStringLiteral("<b>Alexandra</b> Konstantinopoulou-Wetherington");
    m.row.SetNameText(name);
    const QString shown = m.name->text();
    // Both ends of the name survive around the ellipsis (U+2026), and the tag shows as literal
    // characters because the label is set to plain text.
    EXPECT_TRUE(shown.startsWith("<b")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("on")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(m.name->fontMetrics().horizontalAdvance(shown), 80);
    EXPECT_EQ(m.name->textFormat(), Qt::PlainText);
}

TEST(MessageBrowser, AutoHeightFollowsTheTextWithoutAScrollBar)
{
    MessageBrowser grows;
    // Passing false turns the automatic height off, which makes this box the control: it gets the
    // same texts and must stay at 36.
    MessageBrowser fixed(nullptr, false);
    for (MessageBrowser* box : {&grows, &fixed}) {
        box->setFixedWidth(180);
        box->setFixedHeight(36);
        box->show();
        box->setPlainText("one line");
    }
    // Taken after the first text is set, so the comparison is between two automatic heights and
    // not with the 36 set by hand.
    const int one_line = grows.height();
    grows.setPlainText("one\ntwo\nthree");
    fixed.setPlainText("one\ntwo\nthree");
    EXPECT_GT(grows.height(), one_line);
    EXPECT_EQ(grows.height(), int(2 * grows.frameWidth() + grows.document()->size().height()));
    EXPECT_EQ(grows.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(fixed.height(), 36);
    EXPECT_FALSE(grows.openLinks());
    EXPECT_EQ(grows.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(MessageListWidgetItem, OwnMessagesMirrorAndColourTheBubble)
{
    MessageListWidgetItem own;
    MessageListWidgetItem other;
    auto* own_box = own.findChild<MessageBrowser*>();
    auto* other_box = other.findChild<MessageBrowser*>();
    ASSERT_NE(own_box, nullptr);
    // The arrow label is recognised by its size, 7 x 10. If none matches, the empty string makes
    // the endsWith() checks fail.
    auto arrow = [](MessageListWidgetItem& row) {
        for (QLabel* label : row.findChildren<QLabel*>())
            if (label->size() == QSize(7, 10))
                return label->styleSheet();
        return QString();
    };
    own.SetSelf(true);
    other.SetSelf(false);
    EXPECT_EQ(own.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(own_box->styleSheet().contains("#A0E75A"));
    EXPECT_TRUE(arrow(own).endsWith("/default/ClassRoom/message_arrows_self.png)"));
    EXPECT_EQ(other.layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(other_box->styleSheet().contains("#E5E5E5"));
    EXPECT_TRUE(arrow(other).endsWith("/default/ClassRoom/message_arrows_remote.png)"));

    // Chat text from others is shown as it was typed, markup included.
    QString text = QStringLiteral("<img src=x> hi & bye");
    other.SetText(text, 0);
    // Had the text been parsed as HTML, the img tag would be missing from toPlainText().
    EXPECT_EQ(other_box->toPlainText(), text);
    other.SetName("<i>Bob</i>");
    bool named = false;
    for (QLabel* label : other.findChildren<QLabel*>())
        named = named || (label->text() == "<i>Bob</i>" && label->textFormat() == Qt::PlainText);
    EXPECT_TRUE(named);
}

TEST(MessageListWidgetItem, RoleChoosesTheHeadPicture)
{
    test::ProgramSkin teacher("default/ClassRoom/teacher.png", QSize(10, 10), QColor(0, 100, 0));
    test::ProgramSkin student("default/ClassRoom/student.png", QSize(10, 10), QColor(100, 0, 0));
    MessageListWidgetItem row;
    // Looks the icon up at each call, since SetRole() replaces it: role 0 gives the teacher
    // picture and role 2 the student one.
    auto head = [&] {
        return row.findChild<QPushButton*>()->icon().pixmap(30, 30).toImage().pixelColor(15, 15);
    };
    row.SetRole(0);
    EXPECT_EQ(head(), QColor(0, 100, 0));
    row.SetRole(2);
    EXPECT_EQ(head(), QColor(100, 0, 0));
}

}  // namespace
}  // namespace velqo
