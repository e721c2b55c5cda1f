/*
 * Loads button pictures through the application-wide QPixmapCache and measures text for widgets
 * that fix their width to it.
 */
#include "libuiparts/button_pictures.h"

#include <QFontMetrics>
#include <QPixmapCache>

namespace velqo {

QPixmap ButtonPicture(const QString& name)
{
    if (name.isEmpty())
        return QPixmap();
    // The prefix keeps these entries apart from those of other users of the shared cache.
    const QString key = QStringLiteral("velqo-button:") + name;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // QPixmap's loader also resolves names given without a suffix.
    if (picture.load(name))
        QPixmapCache::insert(key, picture);
    return picture;
}

int TextWidthWithMargin(const QFont& font, const QString& text)
{
    const double width = QFontMetrics(font).boundingRect(text).width();
    // A bounding width of 57 gives 62.7, so 62 is returned.
    return int(width * 1.1);
}

}  // namespace velqo
