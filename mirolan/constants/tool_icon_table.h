// Images of the whiteboard's pen, text, shape, eraser and colour choices,
// relative to the skins folder: element 0 while not selected, element 1 while
// selected. The file names are spelled as the skin files are ("earse",
// "rectang", "textw").
#pragma once

#include <QString>

namespace velqo {

struct ToolIconTable {
    ToolIconTable();

    QString pen1[2];
    QString pen2[2];
    QString pen3[2];
    QString text1[2];
    QString text2[2];
    QString text3[2];
    QString rectangle[2];
    QString line[2];
    QString circle[2];
    QString eraser1[2];
    QString eraser2[2];
    QString eraser3[2];
    QString red[2];
    QString blue[2];
    QString green[2];
    QString yellow[2];
    QString black[2];
    QString white[2];
};

}  // namespace velqo
