/*
 * Asks the image header for its size and decodes the pixels only when that size passes the limits.
 */
#include "mirolan/board/page_image.h"

#include <QImageReader>

#include <glog/logging.h>

namespace velqo {

QImage ReadPageImage(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // An unreadable size is refused too. 8192x4096 is exactly the pixel limit and passes.
    if (!size.isValid() || size.width() > kMaxPageImageSide || size.height() > kMaxPageImageSide ||
        qint64{size.width()} * size.height() > kMaxPageImagePixels) {
        LOG(WARNING) << "page image " << path.toStdString() << " refused, size " << size.width() << "x"
                     << size.height();
        return QImage();
    }
    return reader.read();
}

}  // namespace velqo
