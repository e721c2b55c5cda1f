// Style-sheet templates of the client's windows. Fill them with
// FillStyleSheet (style_sheet_fill.h), never with chained QString::arg: a
// chained arg re-scans what it inserted, so a folder name holding "%1" would
// be taken for a placeholder.
#pragma once

#include "mirolan/constants/tool_icon_table.h"

#include <QString>

namespace velqo {

extern const QString QSS_COMBOBOX_GREY;
extern const QString QSS_PUSHBUTTON_IMAGE_WHITE_TEXT;
extern const QString QSS_FRAME_BORDER_IMAGE;
extern const QString QSS_PUSHBUTTON_IMAGE_PRESSED;
extern const QString QSS_PUSHBUTTON_4STATE;
extern const QString QSS_PUSHBUTTON_TOOL_DARK;
extern const QString QSS_PUSHBUTTON_TOOL_BROWN;
extern const QString QSS_PUSHBUTTON_3STATE;
extern const QString QSS_COMBOBOX_ARROW;
extern const QString QSS_TABWIDGET;
extern const QString QSS_RADIOBUTTON_20PX;
extern const QString QSS_PUSHBUTTON_BLUE;
extern const QString QSS_COMBOBOX_BLUE;
extern const QString QSS_COMBOBOX_RED;
extern const QString QSS_RADIOBUTTON_SIZED;
extern const QString QSS_RADIOBUTTON_52X40;
extern const QString QSS_RADIOBUTTON_STATES;
extern const QString QSS_RADIOBUTTON_TOOL_DARK;
extern const QString QSS_RADIOBUTTON_TOOL_BROWN;
extern const QString QSS_RADIOBUTTON_TOOL_DARK_ROUND;
extern const QString QSS_TOOLBUTTON_4STATE;
extern const QString QSS_CHECKBOX_RED_HOVER;
extern const QString QSS_CHECKBOX_TOOL_DARK;
extern const QString QSS_CHECKBOX_TOOL_BROWN;
extern const QString QSS_CHECKBOX_STATES;
extern const QString QSS_SLIDER_BLUE;
extern const QString QSS_SLIDER_RED;
extern const QString QSS_PROGRESSBAR_BLUE;
extern const QString QSS_TABBAR;

// The whiteboard tool icons, set up right after the sheets.
extern const ToolIconTable TOOL_ICON_TABLE;

}  // namespace velqo
