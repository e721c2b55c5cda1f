#pragma once

#include <QImage>

namespace velqo {

struct SkinPicture;

// Draws one manifest picture on a transparent image of its size.
QImage DrawSkinPicture(const SkinPicture& picture);

}  // namespace velqo
