#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>

namespace velqo {

// Writes frames of one ink colour on a transparent ground as a looping
// animated GIF (Qt reads GIFs but does not write them). A pixel's alpha picks
// its shade of ink over the matte colour; nearly clear pixels stay
// transparent. False when the file cannot be written or the frames differ
// in size.
bool WriteAnimatedGif(const QString& path, const QVector<QImage>& frames, const QColor& ink,
                      const QColor& matte, int delay_centiseconds);

}  // namespace velqo
