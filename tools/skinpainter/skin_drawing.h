#pragma once

#include <QImage>
#include <QVector>

namespace velqo {

struct SkinPicture;

// Draws one manifest picture on a transparent image of its size.
QImage DrawSkinPicture(const SkinPicture& picture);

// The frames of a spinner: dots on a ring, the solid one going round.
constexpr int kSpinnerFrames = 16;
QVector<QImage> DrawSpinnerFrames(const SkinPicture& picture);
// A spinner frame's time on screen, in hundredths of a second.
constexpr int kSpinnerFrameDelay = 6;

}  // namespace velqo
