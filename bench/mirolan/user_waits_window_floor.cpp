// The user-waits benchmark's floor of the login window, with nothing of
// ours in it and no library but Qt's widgets:
//   user_waits_window_floor <width> <height> <image>
// shows one window of that size painting the image, and writes
// "painted <ns>" (the monotonic clock) once it is first on the screen,
// timed as the client's login window is (first_paint_watch.h). Built with
// USER_WAITS_WEB_ENGINE (user_waits_engine_window_floor) it also links Qt's
// web engine and shares OpenGL contexts, as any program showing web pages
// must from its start: the engine's start-up routine makes an OpenGL
// context when the application object is made. Built with
// USER_WAITS_RASTER_ONLY (user_waits_raster_window_floor) its window is
// drawn on the raster path alone, as the client's windows before its first
// web page are: no OpenGL is loaded for it.
#include "tests/lesson/first_paint_watch.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>

#ifdef USER_WAITS_WEB_ENGINE
#include <QWebEngineView>
#endif

namespace {

class ImageWindow : public QWidget {
public:
    ImageWindow(int width, int height, const QString& image) : image_(image) { resize(width, height); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
#ifdef USER_WAITS_WEB_ENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    // Linked, not used: the library is loaded with the program.
    const void* volatile engine = &QWebEngineView::staticMetaObject;
    static_cast<void>(engine);
#endif
#ifdef USER_WAITS_RASTER_ONLY
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
#endif
    QApplication app(argc, argv);
    ImageWindow window(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt(),
                       QString::fromLocal8Bit(argv[3]));
    new velqo::test::FirstPaintWatch(QStringLiteral("QWidget"), [](long long painted) {
        std::printf("painted %lld\n", painted);
        std::fflush(stdout);
    });
    window.show();
    return QApplication::exec();
}
