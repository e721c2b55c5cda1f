/*
 * Fills a table with the image paths of the whiteboard's drawing choices, a pair of strings for
 * each choice. The table does no file access and checks no path, so a misspelled name shows up
 * only where the picture is used. Since style_sheets.h declares one constant instance at namespace
 * scope, the constructor runs during static initialisation, before main.
 */
#include "mirolan/constants/tool_icon_table.h"

namespace velqo {

// Initialisers of static objects in other source files must not read the global table, because C++
// does not fix the order between files and the strings could still be unbuilt.
ToolIconTable::ToolIconTable()
{
    // Each path starts with a slash, so it is appended to a skins folder path that has none at its
    // end. A new choice needs both elements set; one left out stays a null QString.
    pen1[0] = QStringLiteral("/default/ClassRoom/pen1_1.png");
    pen1[1] = QStringLiteral("/default/ClassRoom/pen1_2.png");
    pen2[0] = QStringLiteral("/default/ClassRoom/pen2_1.png");
    pen2[1] = QStringLiteral("/default/ClassRoom/pen2_2.png");
    pen3[0] = QStringLiteral("/default/ClassRoom/pen3_1.png");
    pen3[1] = QStringLiteral("/default/ClassRoom/pen3_2.png");
    text1[0] = QStringLiteral("/default/ClassRoom/textw1_1.png");
    text1[1] = QStringLiteral("/default/ClassRoom/textw1_2.png");
    text2[0] = QStringLiteral("/default/ClassRoom/textw2_1.png");
    text2[1] = QStringLiteral("/default/ClassRoom/textw2_2.png");
    text3[0] = QStringLiteral("/default/ClassRoom/textw3_1.png");
    text3[1] = QStringLiteral("/default/ClassRoom/textw3_2.png");
    rectangle[0] = QStringLiteral("/default/ClassRoom/rectang1.png");
    rectangle[1] = QStringLiteral("/default/ClassRoom/rectang2.png");
    line[0] = QStringLiteral("/default/ClassRoom/line1.png");
    line[1] = QStringLiteral("/default/ClassRoom/line2.png");
    circle[0] = QStringLiteral("/default/ClassRoom/circle1.png");
    circle[1] = QStringLiteral("/default/ClassRoom/circle2.png");
    eraser1[0] = QStringLiteral("/default/ClassRoom/earse1_1.png");
    eraser1[1] = QStringLiteral("/default/ClassRoom/earse1_2.png");
    eraser2[0] = QStringLiteral("/default/ClassRoom/earse2_1.png");
    eraser2[1] = QStringLiteral("/default/ClassRoom/earse2_2.png");
    eraser3[0] = QStringLiteral("/default/ClassRoom/earse3_1.png");
    eraser3[1] = QStringLiteral("/default/ClassRoom/earse3_2.png");
    red[0] = QStringLiteral("/default/ClassRoom/red1.png");
    red[1] = QStringLiteral("/default/ClassRoom/red2.png");
    blue[0] = QStringLiteral("/default/ClassRoom/blue1.png");
    blue[1] = QStringLiteral("/default/ClassRoom/blue2.png");
    green[0] = QStringLiteral("/default/ClassRoom/green1.png");
    green[1] = QStringLiteral("/default/ClassRoom/green2.png");
    yellow[0] = QStringLiteral("/default/ClassRoom/yellow1.png");
    yellow[1] = QStringLiteral("/default/ClassRoom/yellow2.png");
    black[0] = QStringLiteral("/default/ClassRoom/black1.png");
    black[1] = QStringLiteral("/default/ClassRoom/black2.png");
    white[0] = QStringLiteral("/default/ClassRoom/white1.png");
    white[1] = QStringLiteral("/default/ClassRoom/white2.png");
}

}  // namespace velqo
