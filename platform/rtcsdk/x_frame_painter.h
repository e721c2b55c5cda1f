#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <mutex>

namespace velqo::rtcsdk {

// Puts pictures into one X window from whichever thread has them, over a
// connection of the process's own: the window's thread is not woken for
// each picture, and the picture is not first copied into Qt's backing store.
class XFramePainter {
public:
    // A painter for the X window, or null where there is no X server to
    // reach, or its pixels are not laid out as QImage::Format_RGB32's.
    static std::unique_ptr<XFramePainter> ForWindow(uint32_t window);
    ~XFramePainter();
    XFramePainter(const XFramePainter&) = delete;
    XFramePainter& operator=(const XFramePainter&) = delete;

    // Puts picture (RGB32, its size that of place) at place in a window of
    // size view, black where place leaves the window uncovered (all of it
    // for a null picture).
    void Put(const QImage& picture, QRect place, QSize view);
    // The window goes: nothing is put into it any more.
    void Close();

private:
    XFramePainter(uint32_t window, uint32_t gc, uint8_t depth);
    void PutRows(const QImage& picture, QPoint at, int first, int count);

    std::mutex mutex_;
    uint32_t window_;
    uint32_t gc_;
    uint8_t depth_;
    bool open_ = true;
};

}  // namespace velqo::rtcsdk
