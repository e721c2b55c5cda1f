/*
 * Checks FillStyleSheet against expected text and against a second route, one QString::arg call
 * per value. The first tests fill single sheets and look for exact fragments, covering gaps in the
 * numbering, repeats, two-digit numbers and missing values. The last two set the helper beside
 * ChainedArg: the results must differ when a value holds "%1", and must be equal when no value
 * holds a percent sign.
 */
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace velqo {
namespace {

// Placeholder numbers of a sheet, found independently of the fill helper.
std::vector<int> PlaceholderNumbers(const QString& sheet)
{
    // The set drops repeats, so a sheet using %1 twice and %2 once yields {1, 2}. Its size is then
    // the number of values the sheet can take.
    QSet<int> numbers;
    // Up to two digits are taken greedily, so "%10" counts as 10 and not as 1 followed by a 0. A
    // percent sign with no digit behind it, as in "2%px", is not counted.
    auto it = QRegularExpression(QStringLiteral("%(\\d\\d?)")).globalMatch(sheet);
    while (it.hasNext())
        numbers.insert(it.next().captured(1).toInt());
    std::vector<int> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Each arg call replaces every copy of the lowest number still in the text, so values are used up
// in number order. The text is searched again on each call, including what earlier values brought
// in.
QString ChainedArg(QString sheet, const QStringList& values)
{
    for (const QString& value : values)
        sheet = sheet.arg(value);
    return sheet;
}

// Values are matched by rank among the numbers present, not by the number itself: the only value
// goes to the only placeholder, even where that is not %1.
TEST(StyleSheetFill, GreyComboBoxFillsItsOnlyPlaceholderTwo)
{
    const QString filled =
        FillStyleSheet(QSS_COMBOBOX_GREY, {"/opt/m/skins/default/DeviceTestForm/Triangle.png"});
    EXPECT_TRUE(filled.contains(
        "QComboBox::down-arrow{image:url(/opt/m/skins/default/DeviceTestForm/Triangle.png);}"));
    EXPECT_FALSE(filled.contains('%'));
}

// The width 205 is given once but lands in both min-width and max-width. Numbers and paths can be
// mixed in one list.
TEST(StyleSheetFill, SizesAreWrittenInDecimalAndAPlaceholderMayRepeat)
{
    const QString filled = FillStyleSheet(QSS_COMBOBOX_BLUE, {205, 30, "/s/combox_down.png"});
    EXPECT_TRUE(filled.contains("min-width: 205px;max-width: 205px;min-height: 30px;"));
    EXPECT_TRUE(filled.contains("QComboBox::down-arrow {image:url(/s/combox_down.png);}"));
    EXPECT_FALSE(filled.contains('%'));
}

// The values run from "/p1.png" to "/p10.png", so each path shows which placeholder it filled.
// Replacing "%1" as plain text would also hit the start of "%10" and leave "/p1.png0", which is
// ruled out below.
TEST(StyleSheetFill, TenPlaceholdersDoNotMixUpOneAndTen)
{
    QStringList paths;
    for (int i = 1; i <= 10; ++i)
        paths << QStringLiteral("/p%1.png").arg(i);
    const QString filled = FillStyleSheet(QSS_TABBAR, paths);
    EXPECT_TRUE(filled.contains("right-arrow:hover{border: none; image: url(/p10.png);}"));
    EXPECT_TRUE(filled.contains("left-arrow{border: none; image: url(/p7.png);}"));
    EXPECT_TRUE(filled.contains("width:16px; height:16px; image: url(/p1.png);}"));
    EXPECT_FALSE(filled.contains("/p1.png0"));
    EXPECT_FALSE(filled.contains('%'));
}

// The "%" in "2%px" has no digit after it, so it must neither use up a value nor vanish. The
// second value therefore goes to the unchecked image, and %4 and %5 stay because the list is then
// empty.
TEST(StyleSheetFill, TextThatOnlyLooksLikeAPlaceholderSurvives)
{
    const QString filled = FillStyleSheet(QSS_RADIOBUTTON_SIZED, {20, "/unchecked.png"});
    EXPECT_TRUE(filled.contains("{width: 20px;height: 2%px;}"));
    EXPECT_TRUE(filled.contains("indicator:unchecked{image:url(/unchecked.png);}"));
    EXPECT_TRUE(filled.contains("indicator:checked{image:url(%4);}"));
    EXPECT_TRUE(filled.contains("indicator:hover{image:url(%5);}"));
}

// Eight values leave %9 standing, and one value leaves %2. The paths "/3" to "/8" are named after
// the placeholder they belong to, which makes a shift by one visible.
TEST(StyleSheetFill, PlaceholdersWithoutAValueStayAsTyped)
{
    const QString states = FillStyleSheet(QSS_CHECKBOX_STATES, {35, 35, "/3", "/4", "/5", "/6", "/7", "/8"});
    EXPECT_TRUE(states.contains("QCheckBox::indicator:!enabled{image:url(%9);}"));
    EXPECT_TRUE(states.contains("checked:pressed{image:url(/8);}"));

    const QString tool = FillStyleSheet(QSS_PUSHBUTTON_TOOL_DARK, {"/skins/classroom_v2/open_course.png"});
    EXPECT_TRUE(tool.contains("border-image: url(/skins/classroom_v2/open_course.png);}"));
    EXPECT_TRUE(tool.contains("border-image: url(%2);}"));

    // An empty list must give back the sheet unchanged.
    EXPECT_EQ(FillStyleSheet(QSS_TABWIDGET, {}), QSS_TABWIDGET);
}

// Chained QString::arg would take a "%1" or "%2" inside a folder name for a
// placeholder; the fill helper inserts each value as it is.
TEST(StyleSheetFill, ValuesHoldingPercentSignsAreInsertedVerbatim)
{
    // Holds a one-digit and a two-digit look-alike, so both kinds are tried inside a value.
    const QString folder = QStringLiteral("/home/ann%1%2%10/skins");
    const QString grey = FillStyleSheet(QSS_COMBOBOX_GREY, {folder + "/Triangle.png"});
    EXPECT_TRUE(grey.contains("image:url(/home/ann%1%2%10/skins/Triangle.png);"));

    const QString button =
        FillStyleSheet(QSS_PUSHBUTTON_4STATE, {folder + "/n.png", folder + "/h.png", "/p.png", "/d.png"});
    const QString expected = QStringLiteral(
        "QPushButton{border:none; border-image: url(/home/ann%1%2%10/skins/n.png);}"
        "QPushButton::hover{border-image: url(/home/ann%1%2%10/skins/h.png);}"
        "QPushButton::pressed{border-image: url(/p.png);}"
        "QPushButton::!enabled{border-image: url(/d.png);}");
    EXPECT_EQ(button, expected);
    // Shows that the folder name really is a hard case. Once n.png's path is in, the "%1" inside
    // it is the lowest number left, so chaining puts h.png's path into the middle of the first
    // one.
    EXPECT_NE(ChainedArg(QSS_PUSHBUTTON_4STATE, {folder + "/n.png", folder + "/h.png", "/p.png", "/d.png"}),
              expected);
}

// With values free of "%", the helper must agree with Qt's own arg on every
// sheet, whether all placeholders get a value or only the first few.
TEST(StyleSheetFill, AgreesWithQtArgOnEverySheet)
{
    const QString sheets[] = {QSS_COMBOBOX_GREY,
                              QSS_PUSHBUTTON_IMAGE_WHITE_TEXT,
                              QSS_FRAME_BORDER_IMAGE,
                              QSS_PUSHBUTTON_IMAGE_PRESSED,
                              QSS_PUSHBUTTON_4STATE,
                              QSS_PUSHBUTTON_TOOL_DARK,
                              QSS_PUSHBUTTON_TOOL_BROWN,
                              QSS_PUSHBUTTON_3STATE,
                              QSS_COMBOBOX_ARROW,
                              QSS_TABWIDGET,
                              QSS_RADIOBUTTON_20PX,
                              QSS_PUSHBUTTON_BLUE,
                              QSS_COMBOBOX_BLUE,
                              QSS_COMBOBOX_RED,
                              QSS_RADIOBUTTON_SIZED,
                              QSS_RADIOBUTTON_52X40,
                              QSS_RADIOBUTTON_STATES,
                              QSS_RADIOBUTTON_TOOL_DARK,
                              QSS_RADIOBUTTON_TOOL_BROWN,
                              QSS_RADIOBUTTON_TOOL_DARK_ROUND,
                              QSS_TOOLBUTTON_4STATE,
                              QSS_CHECKBOX_RED_HOVER,
                              QSS_CHECKBOX_TOOL_DARK,
                              QSS_CHECKBOX_TOOL_BROWN,
                              QSS_CHECKBOX_STATES,
                              QSS_SLIDER_BLUE,
                              QSS_SLIDER_RED,
                              QSS_PROGRESSBAR_BLUE,
                              QSS_TABBAR};
    // The bound repeats the length of the list above. A sheet that is added or removed needs this
    // number changed with it.
    for (int s = 0; s < 29; ++s) {
        // Caps the number of values at the number of distinct placeholders, because QString::arg
        // prints a warning when it finds none left to replace.
        const int count = static_cast<int>(PlaceholderNumbers(sheets[s]).size());
        for (int given = 0; given <= count; ++given) {
            // Each path names its sheet and position, so sheet 4 gets "/v4_0.png", "/v4_1.png" and
            // so on. A swapped value then shows up in the comparison.
            QStringList values;
            for (int i = 0; i < given; ++i)
                values << QStringLiteral("/v%1_%2.png").arg(s).arg(i);
            EXPECT_EQ(FillStyleSheet(sheets[s], values), ChainedArg(sheets[s], values))
                << "sheet " << s << " with " << given << " values";
        }
    }
}

}  // namespace
}  // namespace velqo
