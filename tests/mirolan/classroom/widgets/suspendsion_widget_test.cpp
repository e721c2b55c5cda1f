/*
 * Builds one picker for each tool kind and checks which choices it lays out, which one starts
 * checked, how large it is and what it reports on a click. A picker pairs a row of radio buttons
 * with a button group: the layout gives the order on screen, the group gives the ids that the
 * signal carries, and the two orders differ for shapes. The last test covers a free function that
 * stretches a picture into a frame's background.
 */
#include "mirolan/classroom/widgets/suspendsion_widget.h"

#include "mirolan/board/draw_pen_param.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The choices as laid out, left to right: "id:image", the checked one
// marked with "*".
std::vector<std::string> LaidOut(const SuspendsionWidget& picker)
{
    // Reads the layout and not the group, so the result follows the order on screen. In the shape
    // row, for instance, id 4 stands second.
    std::vector<std::string> row;
    QHBoxLayout* layout = picker.GetLayout();
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items without a radio button, such as spacers, give a null cast and are left out.
        auto* button = qobject_cast<QRadioButton*>(layout->itemAt(i)->widget());
        if (!button)
            continue;
        const QString sheet = button->styleSheet();
        // The 13 is the length of "classroom_v2/", so start points at the file name, which ends at
        // the next ')'. From "url(.../classroom_v2/pen3.png)" this takes "pen3.png".
        const int start = sheet.indexOf("classroom_v2/") + 13;
        const QString image = sheet.mid(start, sheet.indexOf(')', start) - start);
        // The number is the id in the button group; a button that was laid out but not added to
        // the group would show up as -1.
        std::string token = std::to_string(picker.GetChoiceGroup()->id(button)) + ":" + image.toStdString();
        row.push_back(button->isChecked() ? token + "*" : token);
    }
    return row;
}

// The sizes grow with the row, 40 for each choice plus 7: three choices give 127, five give 207
// and six give 247. A choice added to a picker therefore changes both row and size.
struct PickerCase {
    int kind;
    std::vector<std::string> row;
    QSize size;
};

TEST(Pickers, LayOutTheirChoicesWithTheStartingOneChecked)
{
    // clang-format off
    const PickerCase cases[] = {
        {kToolPen, {"1:pen3.png", "2:pen2.png", "3:pen1.png*"}, QSize(127, 40)},
        {kToolText, {"1:text3.png", "2:text2.png", "3:text1.png*"}, QSize(127, 40)},
        {kToolShape, {"1:rect.png", "4:rect_solid.png", "2:line.png", "3:fillpse.png", "5:fillpse_solid.png"},
         QSize(207, 40)},
        {kToolEraser, {"1:pen3.png", "2:pen2.png", "3:pen1.png*"}, QSize(127, 40)},
        {kToolColor, {"1:color_red.png", "2:color_blue.png", "3:color_green.png", "4:color_yellow.png",
                      "5:color_black.png*", "6:color_white.png"}, QSize(247, 40)},
    };
    // clang-format on
    for (const PickerCase& c : cases) {
        SuspendsionWidget picker(c.kind, nullptr);
        EXPECT_EQ(LaidOut(picker), c.row) << c.kind;
        EXPECT_EQ(picker.size(), c.size) << c.kind;
        EXPECT_EQ(picker.objectName(), "suspendchild");
        EXPECT_TRUE(picker.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(picker.isWindow());
        EXPECT_TRUE(picker.isHidden());
    }
}

// The right triangle is a member of the shape group and starts checked, so
// none of the five visible shapes is.
TEST(Pickers, TheShapePickerOpensWithNoVisibleShapeChecked)
{
    // The picker is shown first because isVisible() is false for all children of a hidden window.
    // Without it the triangle's check would prove nothing and the five others would fail.
    SuspendsionWidget picker(kToolShape, nullptr);
    picker.show();
    QRadioButton* triangle = picker.GetChoiceButton(6);
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(triangle->isChecked());
    EXPECT_FALSE(triangle->isVisible());
    EXPECT_TRUE(triangle->styleSheet().contains("triangle3.png"));
    for (int id = 1; id <= 5; ++id)
        EXPECT_TRUE(picker.GetChoiceButton(id)->isVisible()) << id;
}

// Choice 2 is clicked twice on purpose. The second click changes no checked state, yet it must be
// reported too, so the signal has to follow clicks and not toggles. The reports expected are 2, 2
// and 1, each with the picker's kind in front.
TEST(Pickers, EveryClickReportsKindAndIndexAlsoOnTheCheckedChoice)
{
    for (int kind : {kToolPen, kToolShape, kToolColor}) {
        SuspendsionWidget picker(kind, nullptr);
        picker.show();
        QSignalSpy chosen(&picker, &SuspendsionWidget::sigIndexChanged);
        QTest::mouseClick(picker.GetChoiceButton(2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseClick(picker.GetChoiceButton(2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseClick(picker.GetChoiceButton(1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_EQ(chosen.count(), 3) << kind;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(chosen.at(i).at(0).toInt(), kind);
        EXPECT_EQ(chosen.at(0).at(1).toInt(), 2);
        EXPECT_EQ(chosen.at(1).at(1).toInt(), 2);
        EXPECT_EQ(chosen.at(2).at(1).toInt(), 1);
    }
}

// No picker exists for kind 9, so there is no group, and GetChoiceButton has to cope with that.
// The layout must still exist, because LaidOut goes through it without a null check.
TEST(Pickers, AnUnknownKindIsAnEmptyStrip)
{
    SuspendsionWidget picker(9, nullptr);
    EXPECT_EQ(picker.GetChoiceGroup(), nullptr);
    EXPECT_EQ(picker.GetChoiceButton(1), nullptr);
    EXPECT_TRUE(LaidOut(picker).empty());
}

TEST(Pickers, TheFrameBackgroundIsTheStretchedPicture)
{
    // The source is 40 by 40 and the frame wants 247 by 40, so a texture of the full size shows
    // that the picture was scaled and isn't left to tile.
    QPixmap source(40, 40);
    source.fill(QColor("#42485e"));
    QFrame frame;
    DrawFrameBackground(&frame, source, 247, 40);
    EXPECT_TRUE(frame.autoFillBackground());
    // A palette holds a separate brush for each of the three groups. If one were left out, the
    // background would change when the window lost focus or was disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = frame.palette().brush(group, frame.backgroundRole());
        ASSERT_EQ(brush.texture().size(), QSize(247, 40));
        const QImage image = brush.texture().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), QColor("#42485e"));
        EXPECT_EQ(image.pixelColor(246, 39), QColor("#42485e"));
        EXPECT_EQ(image.pixelColor(120, 20), QColor("#42485e"));
    }
    // No picture: a transparent background, never a failure.
    QFrame bare;
    DrawFrameBackground(&bare, QPixmap(), 100, 40);
    EXPECT_EQ(bare.palette().brush(bare.backgroundRole()).texture().toImage().pixelColor(50, 20).alpha(), 0);
    // Nothing is checked after this call; it passes by returning without touching the missing
    // frame.
    DrawFrameBackground(nullptr, source, 10, 10);
}

}  // namespace
}  // namespace velqo
