/*
 * Checks one notification row through its three labels: icon, text and description. The setters
 * turn a path or colour into a style sheet, and the description label is visible only while a
 * non-empty description is set. A long description wraps at a fixed width, so the row grows in
 * height instead.
 */
#include "mirolan/devicetest/notify_item_widget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>

namespace velqo {
namespace {

TEST(NotifyItemWidget, ANewRowShowsIconAndTextButNoDescription)
{
    NotifyItemWidget row;
    // isVisible() is true only when the parent is shown as well, so the row has to be shown before
    // the labels are checked.
    row.show();
    EXPECT_TRUE(row.GetIconLabel()->isVisible());
    EXPECT_EQ(row.GetIconLabel()->size(), QSize(14, 14));
    EXPECT_TRUE(row.GetTextLabel()->isVisible());
    EXPECT_FALSE(row.GetDescriptionLabel()->isVisible());
    EXPECT_EQ(row.GetDescriptionLabel()->width(), 170);
    EXPECT_TRUE(row.GetDescriptionLabel()->wordWrap());
    EXPECT_EQ(row.GetTextLabel()->font().pixelSize(), 14);
    EXPECT_EQ(row.GetDescriptionLabel()->font().pixelSize(), 14);
}

TEST(NotifyItemWidget, StylesCarryThePathAndTheColourNames)
{
    NotifyItemWidget row;
    row.SetIcon("/opt/skins/ok.png");
    row.SetText(QStringLiteral("声音正常"));
    // The colour ends up as its hex name: 0x5e, 0x85, 0xc8 becomes #5e85c8, and Qt::red below
    // becomes #ff0000.
    row.SetTextColor(QColor(0x5e, 0x85, 0xc8));
    row.SetDescriptionColor(QColor(Qt::red));
    EXPECT_EQ(row.GetIconLabel()->styleSheet(),
              "QLabel{background-image:url(/opt/skins/ok.png);background-repeat:no-repeat;}");
    EXPECT_EQ(row.GetTextLabel()->text(), QStringLiteral("声音正常"));
    EXPECT_EQ(row.GetTextLabel()->styleSheet(), "QLabel{color:#5e85c8;}");
    EXPECT_EQ(row.GetDescriptionLabel()->styleSheet(), "QLabel{color:#ff0000;}");
}

TEST(NotifyItemWidget, AnEmptyDescriptionHidesTheLabelAgainAndKeepsItsText)
{
    NotifyItemWidget row;
    row.show();
    row.SetDescription(QStringLiteral("请检查摄像头"));
    EXPECT_TRUE(row.GetDescriptionLabel()->isVisible());
    // An empty text only hides the label; the previous description stays in it.
    row.SetDescription(QString());
    EXPECT_FALSE(row.GetDescriptionLabel()->isVisible());
    EXPECT_EQ(row.GetDescriptionLabel()->text(), QStringLiteral("请检查摄像头"));
}

TEST(NotifyItemWidget, ALongDescriptionWrapsAndMakesTheRowTaller)
{
    NotifyItemWidget row;
    row.SetText(QStringLiteral("摄像头异常"));
    row.SetDescription(QStringLiteral("短"));
    row.show();
    // Brings the geometry up to date so that the one-line heights are real measurements to compare
    // with.
    row.adjustSize();
    const int one_line = row.sizeHint().height();
    const int label_one_line = row.GetDescriptionLabel()->height();

    row.SetDescription(
        QStringLiteral("请检查摄像头是否插好，是否被其他程序占用，或者在设备管理器中重新启用它。"));
    row.adjustSize();
    EXPECT_EQ(row.GetDescriptionLabel()->width(), 170);
    EXPECT_GT(row.GetDescriptionLabel()->height(), label_one_line);
    EXPECT_GT(row.sizeHint().height(), one_line);
}

}  // namespace
}  // namespace velqo
