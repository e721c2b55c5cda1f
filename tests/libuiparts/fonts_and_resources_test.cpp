/*
 * Pins the fonts handed out by FontManager and the images compiled into the library's resources.
 * Fonts are compared by the attributes they request, without drawing text. Images are checked for
 * presence, format and size, and a few pixels confirm which way the shadow fades and where the
 * profile frame is open.
 */
#include "libuiparts/font_manager.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(FontManager, StandardFontsAskForTheProductFamily)
{
    // Indexed by the numeric value of FontType, so reordering the enum shows up as a wrong size,
    // except between types 4 and 5, which are both 12.
    const int pixel_sizes[] = {20, 18, 16, 14, 12, 12, 10};
    for (int type = 0; type < 7; ++type) {
        const QFont font = FontManager::GetFont(static_cast<FontManager::FontType>(type));
        // family() returns the requested name, so the check holds even where that font is not
        // installed.
        EXPECT_EQ(font.family(), "Microsoft Yahei") << type;
        EXPECT_EQ(font.pixelSize(), pixel_sizes[type]) << type;
        EXPECT_EQ(font.weight(), QFont::Normal) << type;
    }
    // 7 is one past the table. Qt reports a pixel size of -1 for a font sized in points, so the
    // default point size must still apply.
    const QFont unknown = FontManager::GetFont(static_cast<FontManager::FontType>(7));
    EXPECT_EQ(unknown.family(), "Microsoft Yahei");
    EXPECT_EQ(unknown.pixelSize(), -1) << "no pixel size for an unknown type";
    EXPECT_EQ(unknown.pointSize(), QFont().pointSize());

    EXPECT_EQ(FontManager::GetTextFont().family(), "Microsoft Yahei");
    EXPECT_EQ(FontManager::GetTextFont().pointSize(), 10);
    EXPECT_EQ(FontManager::GetTitleFont().family(), "Microsoft Yahei");
    EXPECT_EQ(FontManager::GetTitleFont().pointSize(), 16);
}

TEST(LibraryResources, ImagesLoadAtTheirSizes)
{
    struct Entry {
        const char* path;
        QSize size;
    };
    const Entry entries[] = {
        {":/shadow/shadow_left", {10, 10}},
        {":/shadow/shadow_right", {10, 10}},
        {":/shadow/shadow_top", {10, 10}},
        {":/shadow/shadow_bottom", {10, 10}},
        {":/shadow/shadow_left_top", {10, 10}},
        {":/shadow/shadow_right_top", {10, 10}},
        {":/shadow/shadow_left_bottom", {10, 10}},
        {":/shadow/shadow_right_bottom", {10, 10}},
        {":/scrollbar/upnormal", {10, 9}},
        {":/scrollbar/upover", {10, 9}},
        {":/scrollbar/downnormal", {10, 9}},
        {":/scrollbar/downover", {10, 9}},
        {":/scrollbar/addpage", {8, 50}},
        {":/scrollbar/subpage", {8, 50}},
        {":/scrollbar/tiao", {8, 100}},
        {":/profile/profile_bk", {31, 31}},
    };
    for (const Entry& entry : entries) {
        const QString path = QString::fromLatin1(entry.path);
        EXPECT_TRUE(QFile::exists(path)) << entry.path;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path;
        // Looks at the raw PNG signature, separately from Qt's decoding below.
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << entry.path;
        // A picture that fails to load has size 0 x 0 and is caught by the size comparison.
        const QPixmap image(path);
        EXPECT_EQ(image.size(), entry.size) << entry.path;
    }
}

TEST(LibraryResources, ShadowDarkensTowardTheBody)
{
    // The left edge image fades out toward the window's outer edge.
    const QImage left = QImage(":/shadow/shadow_left").convertToFormat(QImage::Format_ARGB32);
    // Column 9 touches the body and column 0 is the outer edge, so alpha must fall strictly from 9
    // through 5 to 0.
    EXPECT_GT(qAlpha(left.pixel(9, 5)), qAlpha(left.pixel(5, 5)));
    EXPECT_GT(qAlpha(left.pixel(5, 5)), qAlpha(left.pixel(0, 5)));
    // The profile frame is opaque in its corners and open in the middle.
    const QImage frame = QImage(":/profile/profile_bk").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(15, 15)), 0);
}

}  // namespace
}  // namespace velqo
