// Courseware page images come from the network: a picture is decoded only
// when its header announces a size the board can hold, so that a small file
// that would decode to a gigabyte is refused before anything is allocated.
#pragma once

#include <QImage>
#include <QString>

namespace velqo {

constexpr int kMaxPageImageSide = 16384;
// 32 Mi pixels: 128 MiB decoded, far above any page picture.
constexpr qint64 kMaxPageImagePixels = qint64{32} << 20;

// The decoded picture, or a null image when the file cannot be read or its
// size is refused.
QImage ReadPageImage(const QString& path);

}  // namespace velqo
