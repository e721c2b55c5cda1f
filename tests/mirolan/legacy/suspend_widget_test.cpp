/*
 * Checks the floating palette of drawing tools and the translucent backdrop without a running
 * application window around them. The palette is built per kind: tool buttons have the numbers 1
 * to 3 and colour buttons 4 to 9, in two separate button groups. A click in either group leaves
 * the palette as a single PenChanged signal carrying the kind and the button number. Images are
 * read back out of the buttons' style sheets, so these tests depend on the exact style text.
 */
#include "mirolan/legacy/suspend_widget.h"

#include "mirolan/legacy/back_drop_widget.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>

namespace velqo {
namespace {

// The normal image of a button, as its style sheet names it.
QString NormalImage(QAbstractButton* button)
{
    // Takes what lies between the marker and the next closing bracket:
    // "unchecked{image:url(/a/pen1_1.png)" gives "/a/pen1_1.png". The marker has to match the
    // style text to the letter, with no spaces.
    const QString style = button->styleSheet();
    const QString marker = QStringLiteral("unchecked{image:url(");
    const int start = style.indexOf(marker) + marker.size();
    return style.mid(start, style.indexOf(QLatin1Char(')'), start) - start);
}

TEST(SuspendWidget, EachKindHasItsVariantsSizeAndColours)
{
    struct Case {
        int kind;
        const char* first_icon;
        const char* third_icon;
        bool colours;
        int width;
    };
    // clang-format off
    const Case cases[] = {
        {0, "/default/ClassRoom/pen1_1.png",   "/default/ClassRoom/pen3_1.png",   true,  326},
        {1, "/default/ClassRoom/textw1_1.png", "/default/ClassRoom/textw3_1.png", true,  326},
        {2, "/default/ClassRoom/rectang1.png", "/default/ClassRoom/circle1.png",  true,  326},
        {3, "/default/ClassRoom/earse1_1.png", "/default/ClassRoom/earse3_1.png", false, 116},
        // An unknown kind: the eraser's variants with the colours.
        {7, "/default/ClassRoom/earse1_1.png", "/default/ClassRoom/earse3_1.png", true,  326},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SuspendWidget palette(c.kind, nullptr);
        EXPECT_EQ(palette.size(), QSize(c.width, 35));
        EXPECT_EQ(palette.objectName(), QStringLiteral("suspendchild"));
        EXPECT_TRUE(palette.styleSheet().contains(c.colours
                                                      ? QStringLiteral("/default/ClassRoom/bg.png")
                                                      : QStringLiteral("/default/ClassRoom/earse-bg.png")));
        ASSERT_EQ(palette.ToolGroup()->buttons().size(), 3);
        // Only the end is compared, because the part of the path before "/default" is not fixed
        // here.
        EXPECT_TRUE(NormalImage(palette.ToolGroup()->button(1)).endsWith(QLatin1String(c.first_icon)));
        EXPECT_TRUE(NormalImage(palette.ToolGroup()->button(3)).endsWith(QLatin1String(c.third_icon)));
        EXPECT_TRUE(palette.ToolGroup()->button(1)->isChecked());
        // The colour buttons exist for every kind; for the eraser they are merely not visible.
        ASSERT_EQ(palette.ColourGroup()->buttons().size(), 6);
        EXPECT_TRUE(palette.ColourGroup()->button(8)->isChecked());
        EXPECT_TRUE(NormalImage(palette.ColourGroup()->button(4)).endsWith(QLatin1String("/red1.png")));
        EXPECT_TRUE(NormalImage(palette.ColourGroup()->button(9)).endsWith(QLatin1String("/white1.png")));
        // The palette is never shown, so isVisible() would be false throughout. isVisibleTo()
        // tells whether the button would appear if the palette did.
        EXPECT_EQ(palette.ColourGroup()->button(4)->isVisibleTo(&palette), c.colours);
        // Every image placeholder of the shared style is filled.
        for (QButtonGroup* group : {palette.ToolGroup(), palette.ColourGroup()})
            for (QAbstractButton* button : group->buttons())
                EXPECT_FALSE(button->styleSheet().contains(QLatin1Char('%')))
                    << button->styleSheet().toStdString();
    }
}

TEST(SuspendWidget, EveryClickIsReportedWithTheKindAndTheNumber)
{
    struct Case {
        int kind;
        int clicked;
        bool reported;
    };
    // Clicking the checked button of an exclusive group emits clicked but no toggled, so the third
    // case holds only if reports follow clicks and not changes of state.
    const Case cases[] = {
        {2, 2, true},   // second shape
        {0, 7, true},   // yellow pen
        {0, 1, true},   // already selected: reported again
        {1, 9, true},   // white text
        {3, 3, true},   // largest eraser
        {3, 5, false},  // the eraser has no colours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.clicked);
        SuspendWidget palette(c.kind, nullptr);
        // Attached after construction, so selecting the defaults is not counted.
        QSignalSpy changed(&palette, &SuspendWidget::PenChanged);
        QButtonGroup* group = c.clicked <= 3 ? palette.ToolGroup() : palette.ColourGroup();
        group->button(c.clicked)->click();
        if (!c.reported) {
            // click() works on a hidden button as long as it is enabled, so hiding the colours
            // would not be enough to keep this at 0.
            EXPECT_EQ(changed.count(), 0);
            continue;
        }
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.kind);
        EXPECT_EQ(changed.at(0).at(1).toInt(), c.clicked);
        EXPECT_TRUE(group->button(c.clicked)->isChecked());
    }
}

TEST(BackDropWidget, CoversThePrimaryScreenWithATranslucentSheet)
{
    BackDropWidget backdrop;
    EXPECT_EQ(backdrop.size(), QGuiApplication::primaryScreen()->geometry().size());
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TranslucentBackground));
    // Qt::Tool is made of several bits, some shared with other window types, so the whole mask is
    // compared and not just tested for being non-zero.
    EXPECT_EQ(backdrop.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint),
              Qt::Tool | Qt::FramelessWindowHint);
    auto* sheet = backdrop.findChild<QFrame*>();
    ASSERT_NE(sheet, nullptr);
    backdrop.show();
    // Checked after show(), when pending resizes and layouts have been applied.
    EXPECT_EQ(sheet->geometry(), backdrop.rect());
}

}  // namespace
}  // namespace velqo
