/*
 * Checks a text edit that paints its own placeholder, a styled text edit and a tool tip widget.
 * Painting is judged by counting coloured or dark pixels in bands of rows, so the checks do not
 * depend on exact glyph shapes. Where Qt's own look is the reference, a plain QTextEdit is set up
 * alongside and rendered in the same way.
 */
#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "libuiparts/tool_tip_widget.h"
#include "tests/libuiparts/test_pictures.h"

#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::Snapshot;

// Red pixels in rows [top, bottom).
int RedPixels(const QImage& image, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The limits leave room for blended glyph edges: (255, 100, 100) counts as red, (255,
            // 150, 150) and white do not. The condition adds 1 or 0.
            count += pixel.red() > 180 && pixel.green() < 120 && pixel.blue() < 120;
        }
    return count;
}

// Ink of any colour inside the frame in rows [top, bottom).
int InkedPixels(const QImage& image, int top, int bottom)
{
    // Four columns are skipped at either side to keep the frame out. The rows are not trimmed, so
    // callers start at row 4 for the same reason.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            count += QColor(image.pixel(x, y)).lightness() < 200;
    return count;
}

TEST(CustomColorPlaceholderTextEdit, StartsHalfBlackAndTakesOverQtsPlaceholder)
{
    CustomColorPlaceholderTextEdit edit;
    EXPECT_EQ(edit.customPlaceholderColor(), QColor(0, 0, 0, 128));
    EXPECT_EQ(edit.customPlaceholderText(), "");
    edit.setPlaceholderText("你有对老师想说的话吗");
    edit.resize(200, 80);
    // Painted before the text is read back; the takeover is expected by then, and nothing is
    // asserted about the moment before.
    Snapshot(edit);
    EXPECT_EQ(edit.customPlaceholderText(), "你有对老师想说的话吗");
}

TEST(CustomColorPlaceholderTextEdit, DrawsItsPlaceholderCentredInItsColourWhileEmpty)
{
    CustomColorPlaceholderTextEdit edit;
    edit.resize(200, 80);
    edit.setPlaceholderText("MMMMMMMM");
    // In a height of 80 the centre is row 40, so the band from 30 to 50 must hold the text.
    edit.setCustomPlaceholderColor(Qt::red);
    // Centred: red in the middle band, nothing red near the top.
    EXPECT_GT(RedPixels(Snapshot(edit), 30, 50), 20);
    EXPECT_EQ(RedPixels(Snapshot(edit), 0, 20), 0);

    // Content hides the placeholder, and clearing the edit must bring it back without setting it
    // again.
    edit.setPlainText("x");
    EXPECT_EQ(RedPixels(Snapshot(edit), 0, 80), 0);
    edit.clear();
    EXPECT_GT(RedPixels(Snapshot(edit), 30, 50), 20);
}

TEST(CustomColorPlaceholderTextEdit, InvalidColourPaintsExactlyLikeAQTextEdit)
{
    CustomColorPlaceholderTextEdit edit;
    QTextEdit plain;
    for (QTextEdit* e : {static_cast<QTextEdit*>(&edit), &plain}) {
        e->resize(200, 80);
        e->setPlaceholderText("placeholder");
    }
    // An invalid colour switches the custom drawing off, leaving the placeholder to Qt.
    edit.setCustomPlaceholderColor(QColor());
    EXPECT_TRUE(test::SamePixels(Snapshot(edit), Snapshot(plain)));

    // Proves that Qt's placeholder does leave ink in rows 4 to 19. Without this the zero count
    // below would mean nothing.
    EXPECT_GT(InkedPixels(Snapshot(plain), 4, 20), 10);

    // With the custom colour on, Qt's own placeholder at the top is gone.
    edit.setCustomPlaceholderColor(Qt::red);
    EXPECT_EQ(InkedPixels(Snapshot(edit), 4, 20), 0);
}

TEST(TextEdit, CarriesTheFrameAndThinScrollBarStyle)
{
    TextEdit edit;
    EXPECT_TRUE(edit.styleSheet().startsWith("QTextEdit {border:1px solid rgb(180, 180, 180);}"));
    EXPECT_TRUE(edit.styleSheet().contains("border-image:url(:/scrollbar/downnormal)"));
}

TEST(ToolTipWidget, TakesTheSizeOfItsPictureAndWrapsItsText)
{
    ToolTipWidget tip;
    EXPECT_TRUE(tip.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(tip.windowFlags() & Qt::WindowStaysOnTopHint);
    QString path = test::WritePicture(test::TestEnvironment::MakeFolder("tip") + "/tip.png", QSize(200, 80),
                                      QColor(250, 250, 200));
    tip.SetTipIcon(path);
    QString text = QStringLiteral(
        "A long tip text that cannot fit on one line of a two hundred "
        "pixel picture, so it wraps.");
    // The picture sets the size: a text too long for one line must not make the tip grow beyond
    // 200 x 80.
    tip.SetTipText(text);
    tip.adjustSize();
    EXPECT_EQ(tip.size(), QSize(200, 80));
    // The label is found by its text, so the test does not depend on object names or on the order
    // of the children.
    QLabel* text_label = nullptr;
    for (QLabel* label : tip.findChildren<QLabel*>())
        if (label->text() == text)
            text_label = label;
    ASSERT_NE(text_label, nullptr);
    EXPECT_TRUE(text_label->wordWrap());
    // Shown first, so that the layout has placed the label before its geometry is read.
    tip.show();
    EXPECT_LE(text_label->geometry().right(), 200);

    // The cast selects the overload that takes a pixmap pointer.
    tip.SetTipIcon(static_cast<QPixmap*>(nullptr));  // refused, picture kept
    tip.adjustSize();
    EXPECT_EQ(tip.size(), QSize(200, 80));

    // The pixmap is left unfilled because just its size matters here.
    QPixmap other(120, 40);
    tip.SetTipIcon(&other);
    tip.adjustSize();
    EXPECT_EQ(tip.size(), QSize(120, 40));
}

}  // namespace
}  // namespace velqo
