/*
 * Covers the path from a skin manifest to finished picture files. Manifest text is parsed into
 * picture records, a record is drawn as an image or as the frames of a spinner, and the frames go
 * through the program's own GIF writer. Drawing is checked by sampling a few pixels whose place
 * follows from the shape, with loose limits where edges are smoothed. The InstalledSkins tests
 * read the real manifest: they look for the paths the program asks for, then compare every listed
 * picture with the file drawn by the build.
 */
#include "tools/skinpainter/gif_writer.h"
#include "tools/skinpainter/skin_drawing.h"
#include "tools/skinpainter/skin_manifest.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// A line holds path, width, height, kind, up to three colours in the order fill, border and ink,
// and then an optional text. Spaces around the line are dropped.
TEST(SkinManifest, ReadsPictureLinesAndSkipsComments)
{
    QVector<SkinPicture> pictures;
    QString error;
    ASSERT_TRUE(ParseSkinManifest(QStringLiteral("# comment\n\n"
                                                 "default/a/b.png 26 25 close #5e85c8,none,white\n"
                                                 "  default/p.png 87 19 pill #fff,#ccc,#666 5 分钟  \n"
                                                 "default/w.ico 64 64 logo #e94f63,none,#ffffff M\n"),
                                  &pictures, &error))
        << error.toStdString();
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[0].path, "default/a/b.png");
    EXPECT_EQ(pictures[2].path, "default/w.ico");
    EXPECT_EQ(pictures[0].width, 26);
    EXPECT_EQ(pictures[0].height, 25);
    EXPECT_EQ(pictures[0].fill, QColor("#5e85c8"));
    // "none" becomes an invalid colour, not a transparent or black one, so drawing code can ask
    // isValid() whether a part is wanted.
    EXPECT_FALSE(pictures[0].border.isValid());
    EXPECT_EQ(pictures[0].ink, QColor(Qt::white));
    EXPECT_EQ(pictures[0].line, 3);
    // The text is the rest of the line: its inner space is kept and the two trailing ones are cut.
    EXPECT_EQ(pictures[1].text, "5 分钟");
    EXPECT_FALSE(pictures[1].ink == QColor());
}

TEST(SkinManifest, RejectsBadLinesNamingThem)
{
    // Each line breaks one rule, and the second field is a piece of the message expected for it.
    // The path must be relative, stay inside its folder and end in a supported type. The last two
    // cases tie the spinner kind and the .gif type together in both directions.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"default/a.png 10 10", "expected"},
        {"/etc/a.png 10 10 icon red", "relative"},
        {"default/../../a.png 10 10 icon red", "relative"},
        {"default/a.jpg 10 10 icon red", "relative"},
        {"default/a.png 0 10 icon red", "whole numbers"},
        {"default/a.png 10 99999 icon red", "whole numbers"},
        {"default/a.png ten 10 icon red", "whole numbers"},
        {"default/a.png 10 10 star red", "unknown kind"},
        {"default/a.png 10 10 icon reddish", "bad colour"},
        {"default/a.png 10 10 icon red,red,red,red", "at most three"},
        {"default/a.png 10 10 symbol none,none,red star", "unknown symbol"},
        {"default/a.png 10 10 symbol none,none,red", "unknown symbol"},
        {"default/a.gif 10 10 icon red", "spinner"},
        {"default/a.png 10 10 spinner red", "spinner"},
    };
    for (const auto& c : cases) {
        QVector<SkinPicture> pictures;
        QString error;
        const QString text = QStringLiteral("# first\n") + QString::fromUtf8(c.line);
        EXPECT_FALSE(ParseSkinManifest(text, &pictures, &error)) << c.line;
        EXPECT_TRUE(error.startsWith("line 2: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.problem))) << error.toStdString();
    }
    QVector<SkinPicture> pictures;
    QString error;
    // Both lines are valid alone. A repeated path is refused even though the sizes differ, since
    // one picture would overwrite the other.
    EXPECT_FALSE(ParseSkinManifest("a.png 1 1 icon red\na.png 2 2 icon red", &pictures, &error));
    EXPECT_TRUE(error.contains("twice"));
}

// An x on a plain background: the centre and the diagonals carry the ink,
// the middle of each edge keeps the background.
TEST(SkinDrawing, CloseIsACrossOnItsBackground)
{
    // No border is set, so that colour stays invalid and the picture has just its fill and its
    // ink.
    SkinPicture close;
    close.width = 26;
    close.height = 25;
    close.kind = "close";
    close.fill = QColor("#5e85c8");
    close.ink = Qt::white;
    const QImage image = DrawSkinPicture(close);
    ASSERT_EQ(image.size(), QSize(26, 25));
    // (13, 12) is the middle of a 26 by 25 picture, where the strokes cross and the ink is pure.
    EXPECT_EQ(QColor(image.pixel(13, 12)).lightness(), 255);
    // This point and the next lie three pixels from the centre along each diagonal. The limit is
    // below 255 because smoothed edges may mix in some background.
    EXPECT_GT(QColor(image.pixel(10, 9)).lightness(), 200);
    EXPECT_GT(QColor(image.pixel(16, 9)).lightness(), 200);
    // Halfway along each side, between the arms of the cross, the fill must be exact: a cross
    // drawn as a plus would colour these points.
    for (const QPoint& edge : {QPoint(13, 3), QPoint(13, 21), QPoint(3, 12), QPoint(22, 12)})
        EXPECT_EQ(image.pixelColor(edge), QColor("#5e85c8"));
}

// Qt writes no GIFs: the spinner's own writer must give a file Qt's reader
// plays, frame by frame, with the ink where the solid dot is and clear
// ground around it.
TEST(SkinDrawing, SpinnerIsAnAnimatedGifQtPlays)
{
    SkinPicture spinner;
    spinner.width = 36;
    spinner.height = 30;
    spinner.kind = "spinner";
    spinner.fill = QColor("#3f5fa8");
    spinner.ink = Qt::white;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("loading.gif");
    // Kept for the whole test, because the frames read back from the file are compared with them
    // pixel by pixel.
    const QVector<QImage> frames = DrawSpinnerFrames(spinner);
    ASSERT_EQ(frames.size(), kSpinnerFrames);
    ASSERT_TRUE(WriteAnimatedGif(path, frames, spinner.ink, spinner.fill, kSpinnerFrameDelay));

    // Two views of the same file: QMovie must accept it as a film, and the reader must count as
    // many frames as were written.
    EXPECT_TRUE(QMovie(path).isValid());
    QImageReader reader(path);
    EXPECT_EQ(reader.imageCount(), kSpinnerFrames);
    EXPECT_TRUE(reader.supportsAnimation());
    for (int frame = 0; frame < kSpinnerFrames; ++frame) {
        SCOPED_TRACE(frame);
        // Each read() moves on to the next frame, so the loop must read once per round. The
        // conversion gives the pixels an alpha channel, whatever format the reader returns.
        const QImage shown = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(36, 30));
        // GIF stores delays in hundredths of a second and Qt reports milliseconds, hence the
        // factor of 10.
        EXPECT_EQ(reader.nextImageDelay(), kSpinnerFrameDelay * 10);
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        // The middle of the 36 by 30 picture is clear like its corner: the dots stand around it.
        EXPECT_EQ(qAlpha(shown.pixel(18, 15)), 0);
        // Counts opaque pixels that came through unchanged. The frames are not compared as a
        // whole, because a GIF pixel is either opaque or clear and half-transparent edges cannot
        // survive.
        int solid = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                solid += shown.pixel(x, y) == frames[frame].pixel(x, y) && qAlpha(shown.pixel(x, y)) == 255;
        EXPECT_GT(solid, 10);
    }
    // Neither an empty list nor frames of different sizes (36 by 30 and 5 by 5) can be written,
    // and both are reported by the return value.
    EXPECT_FALSE(WriteAnimatedGif(path, {}, spinner.ink, spinner.fill, 5));
    EXPECT_FALSE(WriteAnimatedGif(path, {frames[0], QImage(5, 5, QImage::Format_ARGB32)}, spinner.ink,
                                  spinner.fill, 5));
}

// Samples the picture near the tip, where the triangle is narrow: it is solid at half height and
// almost clear at the top. Pointing the other way, the same column would be filled much further
// up.
TEST(SkinDrawing, TrianglePointsWhereTheTextSays)
{
    SkinPicture arrow;
    arrow.width = 7;
    arrow.height = 10;
    arrow.kind = "triangle";
    arrow.fill = Qt::black;
    arrow.text = "right";
    QImage image = DrawSkinPicture(arrow);
    EXPECT_GT(qAlpha(image.pixel(5, 5)), 200);
    EXPECT_LT(qAlpha(image.pixel(5, 0)), 50);
    // The same record is drawn again with another text, and the sampled column is mirrored from 5
    // to 1 in a width of 7.
    arrow.text = "left";
    image = DrawSkinPicture(arrow);
    EXPECT_GT(qAlpha(image.pixel(1, 5)), 200);
    EXPECT_LT(qAlpha(image.pixel(1, 0)), 50);
}

TEST(SkinDrawing, PenCursorHasItsNibAtTheBottomLeft)
{
    SkinPicture pen;
    pen.width = 16;
    pen.height = 16;
    pen.kind = "pen";
    pen.fill = Qt::white;
    pen.border = Qt::darkGray;
    pen.ink = Qt::black;
    pen.text = "3";
    const QImage image = DrawSkinPicture(pen);
    // The hot spot the whiteboard gives pen cursors is (0, 15).
    EXPECT_GT(qAlpha(image.pixel(0, 15)), 100);
    // The other end of the pen, towards the top right. Together with the two clear corners below,
    // this fixes the slant, so a mirrored pen would fail.
    EXPECT_GT(qAlpha(image.pixel(13, 2)), 100);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 0);
}

// A symbol keeps to its box: ink in the middle, nothing in the corners;
// a caption goes below it on a tall picture.
TEST(SkinDrawing, SymbolsDrawTheirInkInTheirBox)
{
    // Fill and border are left unset, so the ground stays transparent and alpha alone shows where
    // the symbol is.
    SkinPicture dot;
    dot.width = 40;
    dot.height = 40;
    dot.kind = "symbol";
    dot.ink = Qt::white;
    // The number after the colon is the width of the dot, not its radius: a radius of 8 would
    // cover the point six pixels above the centre, which must be clear.
    dot.text = "dot:8";
    QImage image = DrawSkinPicture(dot);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(qAlpha(image.pixel(20, 14)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    // Starts as a copy of the dot, so size and kind carry over and three fields change.
    SkinPicture swatch = dot;
    swatch.text = "swatch";
    swatch.ink = Qt::red;
    swatch.border = Qt::white;
    image = DrawSkinPicture(swatch);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);

    SkinPicture tool;
    tool.width = 68;
    tool.height = 48;
    tool.kind = "symbol";
    tool.ink = Qt::white;
    // The first word chooses the symbol and the rest becomes the caption drawn below it.
    tool.text = QString::fromUtf8("pen 画笔");
    image = DrawSkinPicture(tool);
    // Counts the rows from top up to but not including bottom that hold at least one mostly opaque
    // pixel. The break ends the scan of a row at its first hit, so a row is counted once however
    // much ink it has.
    auto inked_rows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // The symbol is looked for in rows 4 to 27 and the caption in rows 30 to 45. The limits are
    // low because the caption's height depends on the font at hand.
    EXPECT_GT(inked_rows(4, 28), 10);
    EXPECT_GT(inked_rows(30, 46), 4);
    EXPECT_EQ(inked_rows(0, 2), 0);
}

// The pictures the classroom's tool bar, pickers, page bar and board tabs
// ask for.
TEST(InstalledSkins, ClassroomBarPicturesAreListed)
{
    // SKIN_MANIFEST must be defined by the build as a string literal, since QStringLiteral needs
    // one at compile time.
    QFile file(QStringLiteral(SKIN_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QVector<SkinPicture> pictures;
    QString error;
    ASSERT_TRUE(ParseSkinManifest(QString::fromUtf8(file.readAll()), &pictures, &error));
    // File names without folder or extension. They are compared letter for letter with the
    // manifest, so an unusual spelling such as "fillpse" must be kept the same in both places.
    QStringList names = {"document",
                         "draw_pen",
                         "draw_text",
                         "shape",
                         "eraser",
                         "clear_screen",
                         "upload_pic",
                         "delay",
                         "speaker_uncheck",
                         "speaker0",
                         "color_disable",
                         "hand_write_uncheck",
                         "hand_write_check",
                         "hand_write0",
                         "allowdraw_uncheck",
                         "allowdraw_check",
                         "allowdraw0",
                         "allowdraw_check_disable",
                         "bg",
                         "rect",
                         "line",
                         "fillpse",
                         "rect_solid",
                         "fillpse_solid",
                         "triangle3",
                         "color_red",
                         "color_blue",
                         "color_green",
                         "color_yellow",
                         "color_black",
                         "color_white",
                         "last_page",
                         "next_page",
                         "edit_normal",
                         "edit_hover",
                         "edit_checked",
                         "whiteboard_create",
                         "close_normal",
                         "close_hover",
                         "close_pressed"};
    // Adds the variant with a trailing 0 for the eight tools at the head of the list: "document"
    // also asks for "document0".
    for (const char* disabled :
         {"document", "draw_pen", "draw_text", "shape", "eraser", "clear_screen", "upload_pic", "delay"})
        names << QString::fromLatin1(disabled) + "0";
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("color%1").arg(i);
    // Three rounds of three names, from "pen1", "text1" and "whiteboard1" to "whiteboard3".
    for (int i = 1; i <= 3; ++i)
        names << QStringLiteral("pen%1").arg(i) << QStringLiteral("text%1").arg(i)
              << QStringLiteral("whiteboard%1").arg(i);
    // The whole manifest is searched for each name. EXPECT lets the loop go on after a miss, so
    // one run reports every absent picture.
    for (const QString& name : names) {
        const QString path = "default/ClassRoom/classroom_v2/" + name + ".png";
        bool listed = false;
        for (const SkinPicture& picture : pictures)
            listed = listed || picture.path == path;
        EXPECT_TRUE(listed) << path.toStdString();
    }
}

// The pictures of the classroom's title bar, device-test notice, tiles and
// single video area.
TEST(InstalledSkins, TitleBarAndTilePicturesAreListed)
{
    QFile file(QStringLiteral(SKIN_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QVector<SkinPicture> pictures;
    QString error;
    ASSERT_TRUE(ParseSkinManifest(QString::fromUtf8(file.readAll()), &pictures, &error));
    QStringList paths;
    // Fixed names first; the numbered and the combined ones are built by the loops below.
    for (const char* name :
         {"logo", "network_disconnet", "lock_desktop_enable", "lock_desktop_disable", "remote_assit",
          "device_test", "device_test_warn", "device_test_ok", "minimize", "minimize_disabled", "close",
          "close_disabled", "seperator", "device_test_notify_background", "video_no_signal", "video_default",
          "video_logo"})
        paths << QStringLiteral("default/ClassRoom/classroom_v2/%1.png").arg(QLatin1String(name));
    for (int quality = 1; quality <= 7; ++quality)
        paths << QStringLiteral("default/ClassRoom/classroom_v2/network_%1.png").arg(quality);
    // Three looks of five toggles give 15 paths, such as "camera_enabled_hover.png", and each look
    // adds one for the settings button. Its disabled look lies in the same folder and is added
    // after the loop.
    for (const char* look : {"normal", "hover", "pressed"}) {
        for (const char* toggle : {"writepad_enabled", "camera_enabled", "camera_disabled",
                                   "micphone_enabled", "micphone_disabled"})
            paths << QStringLiteral("default/ClassRoom/classroom_v2/%1_%2.png")
                         .arg(QLatin1String(toggle), QLatin1String(look));
        paths << QStringLiteral("default/DeviceTestForm/assistant/setting_%1.png").arg(QLatin1String(look));
    }
    paths << "default/DeviceTestForm/assistant/setting_disabled.png"
          << "default/video/bk_video.png";
    for (const QString& path : paths) {
        bool listed = false;
        for (const SkinPicture& picture : pictures)
            listed = listed || picture.path == path;
        EXPECT_TRUE(listed) << path.toStdString();
    }
}

// Signal bars light from the left; "/side" keeps a symbol to a centred box;
// a card hangs its tip where the text says.
TEST(SkinDrawing, SignalBarsSideBoxAndCardTip)
{
    // The ink colours the lit bars and the border colours the unlit ones. In the text, 2 is the
    // number of lit bars and 24 the side of the box.
    SkinPicture bars;
    bars.width = 40;
    bars.height = 40;
    bars.kind = "symbol";
    bars.ink = Qt::green;
    bars.border = Qt::gray;
    bars.text = "signal:2/24";
    QImage image = DrawSkinPicture(bars);
    // The box is 24 wide at (8, 8): bars at 0.1 + 0.17 i of it.
    EXPECT_EQ(image.pixelColor(8 + 4, 27), QColor(Qt::green));
    // The second bar starts at 0.27 * 24 = 6.48 within the box, so an offset of 8 lies inside it
    // and it is the last one lit.
    EXPECT_EQ(image.pixelColor(8 + 8, 27), QColor(Qt::green));
    // The fifth bar starts at 0.78 * 24 = 18.72, so an offset of 20 hits it. Row 27 is near the
    // foot of the box, low enough to meet short bars as well.
    EXPECT_EQ(image.pixelColor(8 + 20, 27), QColor(Qt::gray));
    // The box spans 8 to 31 in both directions; these points lie beside, below or above it, and
    // nothing may be drawn there.
    for (const QPoint& outside : {QPoint(3, 35), QPoint(36, 20), QPoint(20, 3)})
        EXPECT_EQ(qAlpha(image.pixel(outside)), 0);

    // The text gives the x position of the tip. Row 10 lies above the card's body, so it is filled
    // at x = 90 and nearly clear at x = 150.
    SkinPicture card;
    card.width = 234;
    card.height = 140;
    card.kind = "card";
    card.fill = Qt::white;
    card.text = "arrow:90";
    image = DrawSkinPicture(card);
    EXPECT_EQ(image.pixelColor(117, 70), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(90, 10), QColor(Qt::white));
    EXPECT_LT(qAlpha(image.pixel(150, 10)), 60);
    // Just inside the left edge the picture is faint but not empty: the body stops short of the
    // border and a soft shadow fills the gap. The two limits together rule out both a missing
    // shadow and a solid edge.
    EXPECT_GT(qAlpha(image.pixel(2, 70)), 0);
    EXPECT_LT(qAlpha(image.pixel(2, 70)), 60);
}

// The whiteboard's cursors for the pen and eraser widths of the tool bar.
TEST(InstalledSkins, BoardCursorsAreListed)
{
    QFile file(QStringLiteral(SKIN_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QVector<SkinPicture> pictures;
    QString error;
    ASSERT_TRUE(ParseSkinManifest(QString::fromUtf8(file.readAll()), &pictures, &error));
    // Cursor files are named by their width in plain digits, so a new pen or eraser width needs
    // its own line in the manifest and its number here.
    for (int width : {3, 5, 8, 15, 25, 40}) {
        const QString path = QStringLiteral("default/MouseShape/%1.png").arg(width);
        bool listed = false;
        for (const SkinPicture& picture : pictures)
            listed = listed || picture.path == path;
        EXPECT_TRUE(listed) << path.toStdString();
    }
}

// The build drew every picture of the real manifest at its size.
TEST(InstalledSkins, EveryManifestPictureIsInTheProgramFolder)
{
    QFile file(QStringLiteral(SKIN_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QVector<SkinPicture> pictures;
    QString error;
    ASSERT_TRUE(ParseSkinManifest(QString::fromUtf8(file.readAll()), &pictures, &error))
        << error.toStdString();
    // A few paths from different folders, searched for by exact spelling. Without them the loop
    // below would also pass on a manifest that had lost these lines, because it checks just what
    // is listed.
    for (const char* used : {"default/MainWindow/close_pressd.png", "default/remotehelp/title.png",
                             "default/Common/v2/stu/close_hover.png", "default/LoginForm/logo.png",
                             "default/delayed/15_check.png"}) {
        bool listed = false;
        for (const SkinPicture& picture : pictures)
            listed = listed || picture.path == QLatin1String(used);
        EXPECT_TRUE(listed) << used;
    }
    for (const SkinPicture& picture : pictures) {
        // The slash joins SKINS_DIR as a literal at compile time. A missing or unreadable file
        // gives a null image of size 0 by 0, and as the manifest refuses a width of 0, the size
        // check catches this too.
        const QImage image(QStringLiteral(SKINS_DIR "/") + picture.path);
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.path.toStdString();
    }
}

}  // namespace
}  // namespace velqo
