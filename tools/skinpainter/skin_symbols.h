#pragma once

#include <QString>

class QPainter;

namespace velqo {

struct SkinPicture;

// The "symbol" kind: a line-art symbol named by the first word of the text
// ("pen", "dot:8", "camera/14", ...), drawn in the ink colour over an
// optional fill, with the rest of the text as a caption below it (or beside
// it on a low picture). "/side" draws a picture without caption in a
// centred box of that side.
void DrawSymbolPicture(QPainter& painter, const SkinPicture& picture);

// The names DrawSymbolPicture knows, with or without ":number" and "/side".
bool IsKnownSymbol(const QString& word);

}  // namespace velqo
