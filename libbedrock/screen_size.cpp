/*
 * Scales the primary screen's geometry, which Qt gives in device-independent pixels, by its pixel
 * ratio: 1280 by 720 at 1.5 gives "1920*1080".
 */
#include "libbedrock/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace velqo {

std::string GetScreenSize()
{
    int width = 0;
    int height = 0;
    // The cast also yields null for a console-only QCoreApplication, leaving both sizes 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->geometry().size() * screen->devicePixelRatio();
            width = size.width();
            height = size.height();
        }
    }
    return std::to_string(width) + "*" + std::to_string(height);
}

}  // namespace velqo
