/*
 * Checks how the board widget stacks its page, drawing layer and preview, which mouse events it
 * passes on, and which parts it repaints. The stacking tests give the layers different colours,
 * render the widget into an image and read single pixels to see which layer is on top. The mouse
 * tests spy on the signals, which depend on a layer being set and on a switch shared between
 * boards. The last test shows a real window, asks for many small updates and records the region of
 * the paint that follows.
 */
#include "mirolan/board/paint_widget.h"

#include "tests/mirolan/board/board_images.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace velqo {
namespace {

using test::BlankLayer;

// QTest moves the real pointer, which the offscreen platform does not have.
void MoveMouse(QWidget* widget, QPoint point, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move changes no button, so the button argument is NoButton and the held ones go in
    // buttons. sendEvent delivers at once, so the effect can be checked on return.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class PaintWidgetTest : public ::testing::Test {
protected:
    // The page is yellow and the drawing layer above it starts transparent, so yellow in a
    // rendered image means that nothing covers the page there.
    void SetUp() override { widget_.SetLayer(BlankLayer(80, 60, Qt::yellow), 80, 60); }

    QImage Rendered()
    {
        QImage image(widget_.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent lets an alpha of 0 in the result mean that no layer painted
        // that pixel.
        image.fill(Qt::transparent);
        // The layers alone, without the window background.
        widget_.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    PaintWidget widget_;
};

TEST(PaintWidgetBeforeLayers, HasNoLayerAndPaintsNothing)
{
    PaintWidget widget;
    EXPECT_EQ(widget.GetLayer(), nullptr);
    // ResetLayer does not create the first layer: until SetLayer has been called, the pointer
    // stays null.
    widget.ResetLayer(50, 50);
    EXPECT_EQ(widget.GetLayer(), nullptr);
    widget.SetBaseLayerVisible(false);
    widget.resize(40, 40);
    QSignalSpy press(&widget, &PaintWidget::mousePress);
    QSignalSpy move(&widget, &PaintWidget::mouseMove);
    QSignalSpy release(&widget, &PaintWidget::mouseRelease);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    MoveMouse(&widget, QPoint(9, 9));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(9, 9));
    // The press signal carries the layer pointer, so with no layer the mouse events are not passed
    // on at all.
    EXPECT_EQ(press.count() + move.count() + release.count(), 0);

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(test::IsBlank(image));
}

TEST(PaintWidgetBeforeLayers, AnEmptyBaseNeverDividesByItsWidth)
{
    PaintWidget widget;
    widget.SetLayer(QImage(), 0, 0);
    EXPECT_EQ(widget.GetLayer(), nullptr);
    widget.resize(30, 30);
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    // There is nothing to compare here: the test passes when painting with a page of zero width
    // comes to its end. That is also why the image is not filled first.
    widget.render(&image);
}

TEST_F(PaintWidgetTest, StacksTheDrawingLayerOverTheBase)
{
    EXPECT_EQ(widget_.size(), QSize(80, 60));
    QImage* layer = widget_.GetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(test::IsBlank(*layer));
    // The pointer gives access to the widget's own image, so a pixel set through it shows up in
    // the next rendering without another call.
    layer->setPixelColor(10, 10, Qt::red);

    QImage image = Rendered();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::yellow));

    widget_.SetBaseLayerVisible(false);
    EXPECT_EQ(Rendered().pixelColor(50, 30).alpha(), 0);
}

// Nothing is filled under an opaque page before each paint; beside a page
// narrower than the board the board's parent must still show, and under a
// page with alpha or a hidden page as well.
TEST(PaintWidgetOpaquePage, ShowsWhatLiesBehindWhereThePageDoesNotReach)
{
    QWidget parent;
    parent.resize(100, 60);
    QPalette palette = parent.palette();
    palette.setColor(parent.backgroundRole(), Qt::cyan);
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    // The parent owns the widget and deletes it, so there is no delete here.
    auto* widget = new PaintWidget(&parent);
    QImage page(40, 60, QImage::Format_RGB32);
    page.fill(Qt::yellow);
    widget->SetLayer(page, 40, 60);
    // SetLayer gives the widget the page's size, so the resize has to come after it. Columns 40 to
    // 79 then lie beside the page.
    widget->resize(80, 60);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
    // On the screen nothing of the parent is painted under an opaque board:
    // the board alone paints all of its rectangle.
    QImage shown(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta is used by neither page nor parent, so a pixel the board failed to paint would stand
    // out.
    shown.fill(Qt::magenta);
    widget->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shown.pixelColor(20, 30), QColor(Qt::yellow));
    // Column 60 is beyond the page. The cyan has to be painted by the board itself, since the
    // parent is not part of this rendering.
    EXPECT_EQ(shown.pixelColor(60, 30), QColor(Qt::cyan));

    struct Case {
        const char* what;
        QImage::Format format;
        bool page_visible;
    };
    for (const Case& c : {Case{"page with alpha", QImage::Format_ARGB32_Premultiplied, true},
                          Case{"hidden page", QImage::Format_RGB32, false}}) {
        QImage other(40, 60, c.format);
        other.fill(QColor(255, 255, 0, 128));
        widget->SetLayer(other, 40, 60);
        // The visibility is set in both cases, because the widget is reused and would otherwise
        // keep the value from before.
        widget->SetBaseLayerVisible(c.page_visible);
        widget->resize(80, 60);
        EXPECT_FALSE(widget->testAttribute(Qt::WA_OpaquePaintEvent)) << c.what;
        // Now the parent is rendered together with its child: without the opaque attribute, Qt
        // paints the parent's background first and the board goes over it.
        shown = parent.grab().toImage();
        EXPECT_EQ(shown.pixelColor(60, 30), QColor(Qt::cyan)) << c.what;
        // Half-transparent yellow mixes with the cyan behind it, and a hidden page leaves the cyan
        // alone. Pure yellow would mean that the background was lost.
        EXPECT_NE(shown.pixelColor(20, 30), QColor(Qt::yellow)) << c.what;
    }
}

TEST_F(PaintWidgetTest, ResetReplacesOnlyTheDrawingLayer)
{
    widget_.GetLayer()->fill(Qt::blue);
    widget_.GetPreviewPixmap()->fill(Qt::green);
    widget_.ResetLayer(80, 60);
    EXPECT_TRUE(test::IsBlank(*widget_.GetLayer()));
    // The blue drawing is gone and the page shows again. The green preview does not cover it,
    // because shape mode is off.
    EXPECT_EQ(Rendered().pixelColor(40, 30), QColor(Qt::yellow));
    EXPECT_EQ(widget_.GetPreviewPixmap()->toImage().pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(PaintWidgetTest, PreviewShowsOnlyInShapeMode)
{
    widget_.GetPreviewPixmap()->fill(Qt::magenta);
    // The preview is filled completely, yet the page is what shows, so outside shape mode
    // leftovers on the preview do no harm.
    EXPECT_EQ(Rendered().pixelColor(40, 30), QColor(Qt::yellow));
    widget_.SetShapeMode(true);
    EXPECT_EQ(Rendered().pixelColor(40, 30), QColor(Qt::magenta));
}

TEST_F(PaintWidgetTest, OnlyTheLeftButtonDraws)
{
    QSignalSpy press(&widget_, &PaintWidget::mousePress);
    QSignalSpy move(&widget_, &PaintWidget::mouseMove);
    QSignalSpy release(&widget_, &PaintWidget::mouseRelease);
    QTest::mousePress(&widget_, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&widget_, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(&widget_, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&widget_, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(press.count() + release.count(), 0);

    // A right click in the middle of a left drag does not end it.
    QTest::mousePress(&widget_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    MoveMouse(&widget_, QPoint(20, 22));
    QTest::mousePress(&widget_, Qt::RightButton, Qt::NoModifier, QPoint(20, 22));
    QTest::mouseRelease(&widget_, Qt::RightButton, Qt::NoModifier, QPoint(20, 22));
    EXPECT_EQ(release.count(), 0);
    QTest::mouseRelease(&widget_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 32));

    ASSERT_EQ(press.count(), 1);
    EXPECT_EQ(press.at(0).at(0).toPoint(), QPoint(10, 12));
    // The third argument of the signal is the drawing layer itself, not a copy, so a receiver can
    // paint straight onto the board.
    EXPECT_EQ(press.at(0).at(2).value<QImage*>(), widget_.GetLayer());
    EXPECT_GE(move.count(), 1);
    ASSERT_EQ(release.count(), 1);
    // The release reports its own position and not that of the last move, which was (20, 22).
    EXPECT_EQ(release.at(0).at(0).toPoint(), QPoint(30, 32));
}

TEST_F(PaintWidgetTest, MouseSwitchSilencesEveryBoard)
{
    PaintWidget other;
    other.SetLayer(BlankLayer(20, 20), 20, 20);
    QSignalSpy press(&other, &PaintWidget::mousePress);
    // The switch is set on one board and tested on another, as the setting belongs to the class
    // and not to the object.
    widget_.SetMouseEnabled(false);
    QTest::mousePress(&other, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(press.count(), 0);
    // This must be turned on again before the test ends, or the shared setting would silence the
    // boards of tests that run later in the same process.
    widget_.SetMouseEnabled(true);
    QTest::mousePress(&other, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(press.count(), 1);
    EXPECT_TRUE(PaintWidget::IsMouseEnabled());
}

TEST_F(PaintWidgetTest, PenCursorFallsBackToTheCross)
{
    // An empty path and a path to a file that does not exist both end in the cross, so the caller
    // need not check the image first.
    widget_.SetPenCursor(QString());
    EXPECT_EQ(widget_.cursor().shape(), Qt::CrossCursor);
    widget_.SetPenCursor("/skins/default/MouseShape/none-such.png");
    EXPECT_EQ(widget_.cursor().shape(), Qt::CrossCursor);
}

// The region each paint of a shown board covers.
class PaintRegions : public QObject {
public:
    std::vector<QRegion> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The cast is valid only for paint events, so the type is checked first. Returning false
        // lets the event go on to the widget, which paints as usual.
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// What a shown board repaints after a drag's many small rectangles and a
// distant one (a peer's stroke arriving before or after the drag): every
// rectangle asked is painted, as few rectangles, and not the board between.
TEST(PaintWidgetShown, PaintsEverythingAskedWithoutTheBoardBetween)
{
    const QRect far(360, 260, 12, 12);
    std::vector<QRect> drag;
    QPoint at(20, 20);
    // The steps add up to (150, 80), so the drag runs from (20, 20) to (170, 100). Its rectangles,
    // grown by 5 pixels on each side, overlap their neighbours and stay far from the distant one
    // at (360, 260).
    for (int move = 0; move < 60; ++move) {
        const QPoint next = at + QPoint(move % 2 ? 3 : 2, move % 3 ? 1 : 2);
        drag.push_back(QRect(at, next).normalized().adjusted(-5, -5, 5, 5));
        at = next;
    }
    // Both orders are tried, since the way rectangles are merged can depend on which one came
    // first.
    for (const bool far_first : {false, true}) {
        SCOPED_TRACE(far_first ? "the distant rectangle first" : "the drag first");
        PaintWidget widget;
        widget.SetLayer(BlankLayer(400, 300, Qt::white), 400, 300);
        widget.show();
        // A window that is not yet exposed is not painted, so no region would be recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        PaintRegions regions;
        widget.installEventFilter(&regions);
        // Delivers any repaint still waiting from the showing of the window, so that the list
        // cleared next starts with nothing pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        regions.painted.clear();

        if (far_first)
            widget.UpdateLayerRect(far);
        for (const QRect& rect : drag)
            widget.UpdateLayerRect(rect);
        if (!far_first)
            widget.UpdateLayerRect(far);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // The 61 requests must end in a single paint event. Asking for an update only marks the
        // area, and the painting happens when the posted request is delivered.
        ASSERT_EQ(regions.painted.size(), 1u);
        const QRegion painted = regions.painted.front();
        for (const QRect& rect : drag)
            EXPECT_TRUE(painted.contains(rect)) << rect.x() << "," << rect.y();
        EXPECT_TRUE(painted.contains(far));
        // This point lies in neither area, but inside the box around both, so it would be painted
        // if the requests were merged into one bounding rectangle.
        EXPECT_FALSE(painted.contains(QPoint(300, 60)));
        EXPECT_LE(painted.rectCount(), 4);

        // The next paint starts over: only what was asked since.
        regions.painted.clear();
        widget.UpdateLayerRect(far);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        ASSERT_EQ(regions.painted.size(), 1u);
        // The point (30, 30) lies within the drag's rectangles, so finding it here would mean that
        // old requests were carried over into the new paint.
        EXPECT_FALSE(regions.painted.front().contains(QPoint(30, 30)));
    }
}

}  // namespace
}  // namespace velqo
