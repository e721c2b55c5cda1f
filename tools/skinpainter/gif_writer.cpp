/*
 * Builds a whole GIF in memory and then saves it in one step. The header carries a palette that
 * runs from the matte to the ink, so each pixel needs nothing but its alpha as an index. Each
 * frame's indices go through BitPacker as plain nine-bit codes and are cut into length-prefixed
 * blocks. WriteAnimatedGif joins header, frames and trailer, and touches the disk after every
 * frame has passed the size check.
 */
#include "tools/skinpainter/gif_writer.h"

#include <QByteArray>
#include <QSaveFile>

namespace velqo {
namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
// With 254 literals after a clear, a decoder adds 253 table entries, 258 to 510, which still fit
// nine bits.
constexpr int kCodeBits = 9;
// Literal codes between clear codes, so the code width never grows past
// nine bits and no compression table is needed.
constexpr int kLiteralsPerClear = 254;
constexpr int kOpaqueFrom = 16;

void PutShort(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Packs nine-bit codes into bytes, lowest bits first. Put(256) emits 0x00 and keeps one bit;
// Put(5) then adds 5 << 1 and emits 0x0b. At most seven bits wait between calls, so 32 bits are
// ample.
class BitPacker {
public:
    void Put(int code)
    {
        bits_ |= uint32_t(code) << count_;
        count_ += kCodeBits;
        while (count_ >= 8) {
            bytes_.append(char(bits_ & 0xff));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Call once, after the last code: the leftover bits are not cleared.
    QByteArray Finish()
    {
        if (count_ > 0)
            bytes_.append(char(bits_ & 0xff));
        return bytes_;
    }

private:
    QByteArray bytes_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

int PaletteIndex(QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    return alpha < kOpaqueFrom ? 0 : alpha;
}

QByteArray FrameData(const QImage& frame)
{
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    BitPacker packer;
    // Starting at the limit makes the first pixel emit a clear code.
    int literals = kLiteralsPerClear;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (literals == kLiteralsPerClear) {
                packer.Put(kClearCode);
                literals = 0;
            }
            packer.Put(PaletteIndex(row[x]));
            ++literals;
        }
    }
    packer.Put(kEndCode);
    const QByteArray packed = packer.Finish();
    QByteArray blocks;
    blocks.append(char(8));  // minimum code size
    // A block's length is one byte, hence 255 at most; a zero length ends the data.
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append(char(0));
    return blocks;
}

QByteArray Header(int width, int height, const QColor& ink, const QColor& matte)
{
    QByteArray out("GIF89a");
    PutShort(out, width);
    PutShort(out, height);
    out.append(char(0xf7));  // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    for (int index = 0; index < 256; ++index) {
        // Index 0 is the matte and 255 the ink; for white matte and black ink, index 51 gives 204.
        const double share = index / 255.0;
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue})
            out.append(char(int((matte.*channel)() * (1 - share) + (ink.*channel)() * share + 0.5)));
    }
    // The length is explicit because the literal contains zero bytes, which would cut it short.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    return out;
}

QByteArray Frame(const QImage& frame, int delay_centiseconds)
{
    QByteArray out("\x21\xf9\x04", 3);
    out.append(char(0x09));  // restore to the ground after it; index 0 clear
    PutShort(out, delay_centiseconds);
    out.append(char(0));
    out.append(char(0));
    out.append(char(0x2c));
    PutShort(out, 0);
    PutShort(out, 0);
    PutShort(out, frame.width());
    PutShort(out, frame.height());
    out.append(char(0));
    out.append(FrameData(frame));
    return out;
}

}  // namespace

bool WriteAnimatedGif(const QString& path, const QVector<QImage>& frames, const QColor& ink,
                      const QColor& matte, int delay_centiseconds)
{
    if (frames.isEmpty())
        return false;
    const QSize size = frames.first().size();
    QByteArray out = Header(size.width(), size.height(), ink, matte);
    for (const QImage& frame : frames) {
        if (frame.size() != size)
            return false;
        out.append(Frame(frame, delay_centiseconds));
    }
    out.append(char(0x3b));
    // QSaveFile replaces the target on commit, so a failed write leaves an existing file alone.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

}  // namespace velqo
