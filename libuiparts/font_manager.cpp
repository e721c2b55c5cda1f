/*
 * Builds each font afresh from one family name. GetFont sets sizes in pixels, while the text and
 * title fonts use points, which scale with the screen's logical DPI.
 */
#include "libuiparts/font_manager.h"

#include <iterator>

namespace velqo {

namespace {

const char kFamily[] = "Microsoft Yahei";

}  // namespace

QFont FontManager::GetFont(FontType type)
{
    // Indexed by the value of FontType, so both must keep the same order.
    static const int kPixelSizes[] = {20, 18, 16, 14, 12, 12, 10};
    QFont font(QString::fromLatin1(kFamily));
    font.setWeight(QFont::Normal);
    const int index = static_cast<int>(type);
    if (index >= 0 && index < static_cast<int>(std::size(kPixelSizes)))
        font.setPixelSize(kPixelSizes[index]);
    return font;
}

QFont FontManager::GetTextFont()
{
    QFont font(QString::fromLatin1(kFamily));
    font.setPointSize(10);
    return font;
}

QFont FontManager::GetTitleFont()
{
    QFont font(QString::fromLatin1(kFamily));
    font.setPointSize(16);
    return font;
}

}  // namespace velqo
