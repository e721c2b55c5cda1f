/*
 * Sends synthetic mouse, hover and focus events to push buttons and checks the state they report,
 * the signals they emit and the pixels they paint. Tests that need pictures first write them into
 * a folder from test::TestEnvironment, pass the paths to the button, and then sample a rendered
 * image to learn which picture was drawn. The tests share constants and helpers but no mutable
 * state. Inside a test the order counts, because a step starts from the hover, press or latch
 * state that the previous step left behind.
 */
#include "libuiparts/hand_cursor_controls.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/push_button.h"
#include "libuiparts/push_button_base.h"
#include "libuiparts/push_button_ex.h"
#include "libuiparts/push_button_image_group.h"
#include "libuiparts/push_button_qss.h"
#include "libuiparts/words_line_button.h"
#include "tests/libuiparts/test_pictures.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::ClickAt;
using test::Enter;
using test::Leave;
using test::PressAt;
using test::ReleaseAt;
using test::Snapshot;

// Each colour is bright in a different channel, so one sampled pixel tells which state picture was
// painted. PNG stores them without loss, which lets the tests compare for exact equality.
const QColor kRest(200, 0, 0);
const QColor kHover(0, 200, 0);
const QColor kPressed(0, 0, 200);

// "<folder>/close" with its hover and pressed variants, 30 x 20.
QString WriteStatePictures(const QString& folder)
{
    // The files carry the .png ending but the returned name does not: the button gets
    // "<folder>/close" and has to find the three files from that stem.
    test::WritePicture(folder + "/close.png", QSize(30, 20), kRest);
    test::WritePicture(folder + "/close_hover.png", QSize(30, 20), kHover);
    test::WritePicture(folder + "/close_pressed.png", QSize(30, 20), kPressed);
    return folder + "/close";
}

QColor Centre(QWidget& widget)
{
    // Needs a widget with a non-zero size. Integer halves pick the pixel: for a 30 x 20 button it
    // is (15, 10).
    const QImage image = Snapshot(widget);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(PushButton, FollowsTheMouseAndClicksOnlyOnALeftReleaseInside)
{
    const QString name = WriteStatePictures(test::TestEnvironment::MakeFolder("push_states"));
    PushButton button;
    button.setPicName(name);
    EXPECT_EQ(button.size(), QSize(30, 20));
    EXPECT_EQ(button.getPicName(), name);
    QSignalSpy clicks(&button, &QPushButton::clicked);
    EXPECT_EQ(Centre(button), kRest);

    // The sequence goes rest, hover, pressed, hover. Status and painted colour are both checked on
    // the way, since one could change without the other.
    Enter(button);
    EXPECT_EQ(button.getButtonStatus(), PushButton::Hover);
    EXPECT_EQ(Centre(button), kHover);
    PressAt(button, QPoint(5, 5));
    EXPECT_EQ(button.getButtonStatus(), PushButton::Pressed);
    EXPECT_EQ(Centre(button), kPressed);
    // Released one pixel away from the press but still inside 30 x 20, so it counts as a click.
    // The pointer has not left, hence Hover and not Normal afterwards.
    ReleaseAt(button, QPoint(6, 6));
    EXPECT_EQ(button.getButtonStatus(), PushButton::Hover);
    ASSERT_EQ(clicks.count(), 1);
    // takeFirst() also empties the spy, so the counts below start from 0 again. The argument is
    // the checked state, false for a button that is not checkable.
    EXPECT_FALSE(clicks.takeFirst().at(0).toBool());

    // Dragged out before the release: no click, still drawn pressed.
    PressAt(button, QPoint(5, 5));
    ReleaseAt(button, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(Centre(button), kPressed);
    // After a release outside it is the leave event that ends the pressed look; the release alone
    // did not.
    Leave(button);
    EXPECT_EQ(button.getButtonStatus(), PushButton::Normal);

    // Right button: neither a state change nor a click, before or after.
    ClickAt(button, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(button.getButtonStatus(), PushButton::Normal);
    EXPECT_EQ(clicks.count(), 0);

    // Disabling must show in the status at once, with no mouse event in between. The click that
    // follows is sent straight to the widget, and Qt drops mouse events for disabled widgets.
    button.setEnabled(false);
    EXPECT_EQ(button.getButtonStatus(), PushButton::Disabled);
    ClickAt(button, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
}

TEST(PushButton, MissingPictureDrawsNothingAndSizesToZero)
{
    PushButton button;
    // Starting from 10 x 10 makes the result meaningful: the zero size below must come from
    // setPicName and cannot be left over from construction.
    button.resize(10, 10);
    button.setPicName(test::TestEnvironment::MakeFolder("push_missing") + "/none");
    EXPECT_EQ(button.size(), QSize(0, 0));
    Enter(button);
    Snapshot(button);  // must not fail
}

// Red channel = x of the strip, so a drawn pixel names its source column.
QString WriteStrip(const QString& folder)
{
    // The 90 columns give red values 0 to 89, which fit a colour channel. The width divides evenly
    // by three but not by four, so both kinds of cell division are covered.
    return test::WritePicture(folder + "/strip.png", QSize(90, 30),
                              [](int x, int) { return QColor(x, 100, 50); });
}

int SourceColumn(QWidget& widget, int x)
{
    // Row 10 lies inside the 30 pixel high strip. The result equals a source column as long as the
    // cell is painted unscaled.
    return Snapshot(widget).pixelColor(x, 10).red();
}

TEST(PushButtonImageGroup, CutsTheStripIntoStateCells)
{
    const QString strip = WriteStrip(test::TestEnvironment::MakeFolder("strips"));
    // Cell widths are integer quotients: 90 / 4 = 22 with two columns left over, and 90 / 3 = 30.
    // With four cells hover is the third (2 * 22 = 44) and pressed the fourth (3 * 22 = 66); with
    // three cells they are the second (30) and third (60).
    const struct {
        bool three;
        int cell;
        int normal, hover, pressed;
    } cases[] = {{false, 22, 0, 44, 66}, {true, 30, 0, 30, 60}};
    for (const auto& c : cases) {
        // The three-cell button is held through a pointer to the four-cell type it derives from,
        // so one set of checks runs on both.
        std::unique_ptr<PushButtonImageGroup4> button;
        if (c.three)
            button = std::make_unique<PushButtonImageGroup3>();
        else
            button = std::make_unique<PushButtonImageGroup4>();
        button->setPicName(strip);
        EXPECT_EQ(button->size(), QSize(c.cell, 30)) << c.three;
        // Equal minimum and maximum mean a fixed size, so a layout cannot stretch the cell.
        EXPECT_EQ(button->minimumSize(), button->maximumSize());
        EXPECT_EQ(SourceColumn(*button, 0), c.normal);
        // Checking the last column as well as the first rules out scaling and a wrong cell width.
        // For the pressed cell of four that is 66 + 22 - 1 = 87.
        EXPECT_EQ(SourceColumn(*button, c.cell - 1), c.normal + c.cell - 1);
        Enter(*button);
        EXPECT_EQ(SourceColumn(*button, 0), c.hover);
        PressAt(*button, QPoint(1, 1));
        EXPECT_EQ(SourceColumn(*button, 0), c.pressed);
        EXPECT_EQ(SourceColumn(*button, c.cell - 1), c.pressed + c.cell - 1);
    }
}

TEST(PushButtonImageGroup, MousePressLatchDrawsOnlyThePressedCell)
{
    const QString strip = WriteStrip(test::TestEnvironment::MakeFolder("strips_latch"));
    PushButtonImageGroup4 with_text;
    with_text.setPicName(strip);
    with_text.setText("OK");
    PushButtonImageGroup4 plain;
    plain.setPicName(strip);

    // No mouse event is sent here: the latch alone has to bring up the pressed cell, which starts
    // at column 66.
    with_text.setMousePress(true);
    plain.setMousePress(true);
    EXPECT_EQ(SourceColumn(with_text, 0), 66);
    // The text is not drawn while latched: identical to the button without text.
    EXPECT_TRUE(test::SamePixels(Snapshot(with_text), Snapshot(plain)));

    with_text.setMousePress(false);
    plain.setMousePress(false);
    // Dropping the latch brings back the cell at column 0 together with the text, so the two
    // buttons differ again.
    EXPECT_EQ(SourceColumn(with_text, 0), 0);
    EXPECT_FALSE(test::SamePixels(Snapshot(with_text), Snapshot(plain)));
}

TEST(ImagePushButton, OnePathPerStateAndNothingWhileDisabledWithoutAPicture)
{
    const QString folder = test::TestEnvironment::MakeFolder("image_push");
    // The normal picture is 24 x 16 and the other two are 10 x 10, so the expected size shows that
    // the button is measured from the normal one.
    const QString normal = test::WritePicture(folder + "/n.png", QSize(24, 16), kRest);
    const QString hover = test::WritePicture(folder + "/h.png", QSize(10, 10), kHover);
    const QString pressed = test::WritePicture(folder + "/p.png", QSize(10, 10), kPressed);
    ImagePushButton button(normal, hover, pressed);
    EXPECT_EQ(button.size(), QSize(24, 16));
    EXPECT_EQ(Centre(button), kRest);
    Enter(button);
    EXPECT_EQ(Centre(button), kHover);  // scaled over the whole button
    // (23, 15) is the bottom right pixel of 24 x 16. A 10 x 10 picture drawn at its own size in
    // the corner would not reach it.
    EXPECT_EQ(Snapshot(button).pixelColor(23, 15), kHover);
    PressAt(button, QPoint(2, 2));
    EXPECT_EQ(Centre(button), kPressed);

    // Disabled while the pressed picture is showing: without a picture for the disabled state,
    // neither that one nor the normal one may remain.
    button.setEnabled(false);
    EXPECT_NE(Centre(button), kRest);
    EXPECT_NE(Centre(button), kPressed);
    // The normal file serves as the disabled picture too, so its colour coming back proves that
    // the path is used.
    button.setDisabledImage(normal);
    EXPECT_EQ(Centre(button), kRest);
}

TEST(MainMenuImagePushButton, ReportsEveryReleaseInsideOrOutside)
{
    MainMenuImagePushButton button;
    // This button has no picture to take a size from. The explicit 20 x 20 puts (5, 5) inside and
    // (50, 50) outside.
    button.resize(20, 20);
    QSignalSpy releases(&button, &MainMenuImagePushButton::SigMouseRelease);
    QSignalSpy clicks(&button, &QPushButton::clicked);
    ClickAt(button, QPoint(5, 5));
    PressAt(button, QPoint(5, 5));
    ReleaseAt(button, QPoint(50, 50));
    // Both gestures end in a release, giving two reports, while just the first ends inside and
    // clicks.
    EXPECT_EQ(releases.count(), 2);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(PushButtonQss, StyleSheetNamesThePictureAndItsPressedVariant)
{
    const QString folder = test::TestEnvironment::MakeFolder("qss");
    test::WritePicture(folder + "/a.png", QSize(40, 30), kRest);
    PushButtonQss button(folder + "/a");
    const QString sheet = button.styleSheet();
    // 40 and 30 are the dimensions of the file just written, so the sheet must have been built
    // from the measured picture. The match is on literal text, spacing included.
    EXPECT_TRUE(sheet.contains("width: 40;height: 30;")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("background-image: url(%1);").arg(folder + "/a")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:hover, QPushButton:pressed, QPushButton:checked "
                                              "{background-image: url(%1_pressed);}")
                                   .arg(folder + "/a")));
}

TEST(PushButtonEx, FirstClickLatchesThePressedIconTheSecondReleasesIt)
{
    const QString name = WriteStatePictures(test::TestEnvironment::MakeFolder("push_ex"));
    PushButtonEx button(name, QString());
    PushButtonEx captioned(name, "Caption");
    // The icon sits on one label, and the button with a caption has a second one for it.
    EXPECT_EQ(button.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(captioned.findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(button.height(), 20);
    // The label is looked up by object name, so renaming it breaks this test. The assertion stops
    // the test before a null label is used.
    auto* icon = button.findChild<QLabel*>("iconlabel");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(30, 20));
    auto icon_colour = [&] {
        Snapshot(button);  // the paint puts the state's picture on the label
        return icon->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5);
    };
    QSignalSpy clicks(&button, &QPushButton::clicked);

    Enter(button);
    EXPECT_EQ(icon_colour(), kHover);
    // The press and release latch the pressed icon. It outlives the leave below, and the second
    // click gives it up for the hover icon because the pointer is back inside.
    ClickAt(button, QPoint(3, 3));
    EXPECT_EQ(icon_colour(), kPressed);
    Leave(button);
    EXPECT_EQ(icon_colour(), kPressed);
    Enter(button);
    ClickAt(button, QPoint(3, 3));
    EXPECT_EQ(icon_colour(), kHover);
    ASSERT_EQ(clicks.count(), 2);
    // Both clicks report false: the latch is separate from Qt's own checked state.
    EXPECT_FALSE(clicks.at(0).at(0).toBool());
    EXPECT_FALSE(clicks.at(1).at(0).toBool());

    // A third click latches again, and setting the status from code then clears the latch without
    // another click.
    ClickAt(button, QPoint(3, 3));
    button.setButtonStatus(PushButton::Normal);
    EXPECT_EQ(icon_colour(), kRest);
}

TEST(PushButtonBase, ReportsHoverAndFocus)
{
    PushButtonBase button;
    QSignalSpy in(&button, &PushButtonBase::SigMouseIn);
    QSignalSpy out(&button, &PushButtonBase::SigMouseOut);
    QSignalSpy focus_in(&button, &PushButtonBase::SigFocusIn);
    QSignalSpy focus_out(&button, &PushButtonBase::SigFocusOut);
    Enter(button);
    Leave(button);
    // Focus events are sent directly, so the test needs neither a visible window nor real keyboard
    // focus.
    QFocusEvent gained(QEvent::FocusIn);
    QCoreApplication::sendEvent(&button, &gained);
    QFocusEvent lost(QEvent::FocusOut);
    QCoreApplication::sendEvent(&button, &lost);
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(focus_in.count(), 1);
    EXPECT_EQ(focus_out.count(), 1);
}

TEST(HandCursorControls, ShowThePointingHand)
{
    HandCursorButton button;
    HandCursorCheckBox check_box;
    HandCursorRadioButton radio;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* control :
         {static_cast<QWidget*>(&button), static_cast<QWidget*>(&check_box), static_cast<QWidget*>(&radio)})
        EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
}

TEST(WordsLineButton, IsAsWideAsItsTextInTheFontInUsePlusATenth)
{
    // Text given to the constructor is kept as window text while text() stays empty. setWindowText
    // below fills both.
    WordsLineButton button(QStringLiteral("忘记密码"));
    EXPECT_EQ(button.text(), "");
    EXPECT_EQ(button.windowText(), "忘记密码");
    EXPECT_EQ(button.objectName(), "title");
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    const QString text = QStringLiteral("Forgot the password? 忘记密码");
    button.setWindowText(text);
    EXPECT_EQ(button.font().pixelSize(), 20);
    // Measured with the button's own font, so the expected width follows whichever font is
    // installed. The cast truncates: a text 205 wide gives 225.5 and thus 225.
    const double bounding = QFontMetrics(button.font()).boundingRect(text).width();
    EXPECT_EQ(button.width(), int(bounding * 1.1));
    EXPECT_GT(button.width(), int(bounding));
    EXPECT_EQ(button.text(), text);
    EXPECT_EQ(button.windowText(), text);
}

}  // namespace
}  // namespace velqo
