#pragma once

#include "libuiparts/font_manager.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velqo {

// Controls the network and computer pages build alike.

// A label in one of the standard fonts with its own style sheet.
QLabel* MakePageLabel(const QString& text, FontManager::FontType font, const QString& style, QWidget* parent);
// A 200 x 200 label that plays the animation in the file, started at once.
// A missing file leaves the label empty.
QLabel* MakeCheckingAnimation(const QString& gif_path, QWidget* parent);
// A disabled button that only shows a picture, sized by its style sheet.
QPushButton* MakeVerdictIcon(FontManager::FontType font, QWidget* parent);
// A text button of a fixed size in the 12 px font.
QPushButton* MakePageButton(const QString& text, int width, int height, const QString& style,
                            QWidget* parent);

}  // namespace velqo
