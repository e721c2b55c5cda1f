#pragma once

#include <QFont>

namespace velqo {

// The system's standard fonts. The family is asked for by name; where it is
// not installed the font database substitutes a similar one.
class FontManager {
public:
    // Pixel sizes 20, 18, 16, 14, 12, 12 and 10, in this order.
    enum FontType {
        kFont20 = 0,
        kFont18 = 1,
        kFont16 = 2,
        kFont14 = 3,
        kFont12 = 4,
        kFont12Small = 5,
        kFont10 = 6,
    };

    // An unknown type keeps the family's default size.
    static QFont GetFont(FontType type);
    static QFont GetTextFont();
    static QFont GetTitleFont();
};

}  // namespace velqo
