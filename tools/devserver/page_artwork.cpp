/*
 * Paints numbered sample pages and binds the saved pictures into a PDF. DrawPage layers frame,
 * texts and marks on one image; WritePdf reads such files back from disk, so they have to be saved
 * before it runs.
 */
#include "tools/devserver/page_artwork.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace velqo {

namespace {

const QColor kBackgrounds[] = {QColor(0xf4, 0xf7, 0xfb), QColor(0xfb, 0xf6, 0xee), QColor(0xf0, 0xf8, 0xf1)};
const QColor kAccent(0x2f, 0x6f, 0xd6);

void DrawFrame(QPainter& painter, int number)
{
    // number must be at least 1. The three colours repeat: pages 1 and 4 both take index 0.
    painter.fillRect(0, 0, PageArtwork::kWidth, PageArtwork::kHeight, kBackgrounds[(number - 1) % 3]);
    painter.setPen(QPen(kAccent, 6));
    painter.drawRect(24, 24, PageArtwork::kWidth - 48, PageArtwork::kHeight - 48);
    painter.fillRect(24, 24, PageArtwork::kWidth - 48, 96, kAccent);
}

void DrawTexts(QPainter& painter, int number, int count)
{
    QFont font;
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(60, 24, 1000, 96), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("示例课件"));
    font.setPixelSize(96);
    painter.setFont(font);
    painter.setPen(kAccent);
    painter.drawText(QRect(0, 200, PageArtwork::kWidth, 200), Qt::AlignCenter,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(number).arg(count));
}

// One mark per page number, so pages differ even without fonts.
void DrawMarks(QPainter& painter, int number)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    // Centres lie 120 pixels apart around the middle: number 3 gives offsets -120, 0 and 120,
    // number 2 gives -60 and 60.
    for (int k = 0; k < number; ++k)
        painter.drawEllipse(QPoint(PageArtwork::kWidth / 2 + (2 * k - number + 1) * 60, 520), 20, 20);
}

}  // namespace

bool PageArtwork::DrawPage(int number, int count, const QString& path)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame goes first, because the white title needs the accent band beneath it.
    DrawFrame(painter, number);
    DrawTexts(painter, number, count);
    DrawMarks(painter, number);
    painter.end();
    return image.save(path, "PNG");
}

bool PageArtwork::WritePdf(const QStringList& page_files, const QString& path)
{
    QPdfWriter writer(path);
    // At 72 dots per inch a pixel equals a point, so the page shares the pictures' 1280 by 720
    // coordinates.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int k = 0; k < page_files.size(); ++k) {
        // Beginning to paint already opens the first page; another call before it would leave a
        // blank one.
        if (k > 0)
            writer.newPage();
        const QImage page(page_files[k]);
        if (page.isNull())
            return false;
        painter.drawImage(QRect(0, 0, kWidth, kHeight), page);
    }
    return painter.end();
}

}  // namespace velqo
