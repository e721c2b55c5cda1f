// Page pictures are judged by the size their header announces before any
// decoding: a small file that would decode to a gigabyte is refused.
#include "mirolan/board/page_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>

namespace velqo {
namespace {

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return length + body + crc;
}

// A PNG of 8-bit RGBA whose header announces width x height; no pixel data
// follows, so only a decoder that trusts the header would go further.
QByteArray AnnouncedPng(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 6;  // RGBA
    // One compressed row: a zlib stream, as qCompress writes it after its
    // four bytes of length.
    const QByteArray row = qCompress(QByteArray(1 + 4 * 16, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", row) +
           Chunk("IEND", QByteArray());
}

TEST(PageImage, TheAnnouncedSizeDecidesBeforeDecoding)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString real = folder.filePath("page.png");
    QImage page(120, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(real));
    EXPECT_EQ(ReadPageImage(real).size(), QSize(120, 80));

    const struct {
        const char* name;
        quint32 width;
        quint32 height;
    } refused[] = {
        {"a gigabyte of pixels within the side limit", 16384, 16384},
        {"a side over the limit", 16385, 10},
        {"just over the pixel limit", 8192, 4097},
    };
    for (const auto& c : refused) {
        const QString path = folder.filePath(QString("%1x%2.png").arg(c.width).arg(c.height));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AnnouncedPng(c.width, c.height));
        file.close();
        // The header reads: the size alone refuses the picture.
        EXPECT_EQ(QImageReader(path).size(), QSize(c.width, c.height)) << c.name;
        EXPECT_TRUE(ReadPageImage(path).isNull()) << c.name;
    }
    EXPECT_TRUE(ReadPageImage(folder.filePath("missing.png")).isNull());
}

}  // namespace
}  // namespace velqo
