#pragma once

#include <QColor>
#include <QString>
#include <QVector>

namespace velqo {

// One picture of the manifest: where it goes under skins/, its size, how it
// is drawn and with what.
struct SkinPicture {
    QString path;  // relative to the skins folder
    int width = 0;
    int height = 0;
    QString kind;   // pill, button, close, title, logo, icon, triangle, pen, symbol, card, backdrop, spinner
    QColor fill;    // invalid = nothing
    QColor border;  // invalid = no outline
    QColor ink;     // text or mark
    QString text;   // caption, glyph, or the triangle's direction
    int line = 0;   // manifest line, for messages
};

// Reads the manifest. Lines are
//   <path> <width> <height> <kind> <fill>[,<border>[,<ink>]] [text...]
// with "#" starting a comment line and "none" for a colour left out.
// Returns false with a message naming the line on the first bad one.
bool ParseSkinManifest(const QString& text, QVector<SkinPicture>* pictures, QString* error);

bool IsKnownSkinKind(const QString& kind);

}  // namespace velqo
