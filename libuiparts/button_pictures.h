#pragma once

#include <QPixmap>
#include <QString>

namespace velqo {

// A button picture by name or path, read from disk once and then kept in
// QPixmapCache, so repaints do not touch the file system. A picture that
// cannot be read gives a null pixmap (and is tried again next time).
QPixmap ButtonPicture(const QString& name);

// The bounding width of text in font, times 1.1, truncated: the width the
// text buttons and title labels fix themselves to.
int TextWidthWithMargin(const QFont& font, const QString& text);

}  // namespace velqo
