/*
 * Helpers for widget tests: they write pictures to disk, render a widget into an image, compare
 * images and deliver mouse and hover events. The press, release and click helpers all end in
 * SendMouseAt, which hands the event to the widget before returning, so a test can check the
 * outcome on its next line. The widgets need a running application object, but the events are
 * built here and do not move the real cursor.
 */
#pragma once

#include "tests/support/test_environment.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace velqo::test {

// Writes a picture whose pixel (x, y) is colour(x, y) and returns its path.
inline QString WritePicture(const QString& path, QSize size, const std::function<QColor(int, int)>& colour)
{
    // A new QImage holds undefined pixels, so the loops have to set each one.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, colour(x, y));
    // QImage::save does not create folders, so the path must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
    return path;
}

inline QString WritePicture(const QString& path, QSize size, QColor colour)
{
    return WritePicture(path, size, [colour](int, int) { return colour; });
}

// A picture under the running program's skin folder, removed again when
// the guard goes (for widgets that build their skin paths themselves).
class ProgramSkin {
public:
    // Needs the application object, from which the program's folder is taken.
    ProgramSkin(const QString& name, QSize size, QColor colour)
        : path_(QCoreApplication::applicationDirPath() + QStringLiteral("/skins/") + name)
    {
        WritePicture(path_, size, colour);
    }
    ~ProgramSkin() { QFile::remove(path_); }
    // A copy would delete the file in its destructor while the original still relies on it.
    ProgramSkin(const ProgramSkin&) = delete;
    ProgramSkin& operator=(const ProgramSkin&) = delete;

private:
    QString path_;
};

inline QImage Snapshot(QWidget& widget)
{
    // grab() renders the widget even when it is not shown. The fixed format makes pixel values
    // comparable between snapshots.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixel for pixel (QImage's own comparison also weighs metadata).
inline bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

inline void SendMouseAt(QWidget& widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button)
{
    // Qt's rule for the held buttons: a press includes the button that caused it, a release no
    // longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, held, Qt::NoModifier);
    // Sent straight to the widget without a hit test, so a point outside its area still reaches
    // it.
    QCoreApplication::sendEvent(&widget, &event);
}

inline void PressAt(QWidget& widget, const QPoint& local, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouseAt(widget, QEvent::MouseButtonPress, local, button);
}

inline void ReleaseAt(QWidget& widget, const QPoint& local, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouseAt(widget, QEvent::MouseButtonRelease, local, button);
}

inline void ClickAt(QWidget& widget, const QPoint& local, Qt::MouseButton button = Qt::LeftButton)
{
    PressAt(widget, local, button);
    ReleaseAt(widget, local, button);
}

inline void Enter(QWidget& widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&widget, &event);
}

inline void Leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

}  // namespace velqo::test
