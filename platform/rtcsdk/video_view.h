#pragma once

#include "platform/rtcsdk/x_frame_painter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace velqo::rtcsdk {

// Draws frames into a widget of this program, given by its native window
// id: a child that covers it, below the widget's own children, following
// its size. Lives on the widget's thread; frames come from any thread.
class VideoView : public QWidget {
    Q_OBJECT

public:
    // What the capture side holds of a view: frames wait there, the newest
    // replacing older ones, so a busy window never piles them up.
    struct Handle {
        QPointer<VideoView> view;
        std::mutex mutex;
        QImage latest;
        bool latest_fitted = false;  // latest is scaled and mirrored for the view
        bool posted = false;
        // Frames wait without waking the window while the view is hidden
        // (a closed camera's tile); the newest is drawn when it shows again.
        std::atomic<bool> visible{true};
        // Called on the view's thread when it shows or hides (under no lock).
        std::function<void()> on_visibility;
        // The view's size: frames are scaled (and mirrored) to it on the
        // thread that brings them, so the window only copies them.
        QSize size;
        int render_mode = 0;
        bool mirror = false;
        // Where there is an X server: puts each picture into the view's
        // window from the thread that brings it (the window's thread only
        // repaints what a window over it uncovered). Null: the pictures are
        // handed to the window's thread, which draws them.
        std::unique_ptr<XFramePainter> painter;
        QImage drawn;  // the last picture the painter put
        // Called with each picture as it is drawn, on the thread that draws it.
        std::function<void(const QImage&)> on_drawn;
    };

    // Null when no widget of this program has that window id.
    static std::shared_ptr<Handle> Attach(void* window, int render_mode, bool mirror);
    // Takes the view off its window (from any thread).
    static void Detach(const std::shared_ptr<Handle>& handle);
    // Shows frame, scaled from a video of size source (from any thread).
    // Returns the size later frames should have to be drawn as they come:
    // the picture's place in the view; a small one when there is no view;
    // empty for no change (a hidden view).
    static QSize Show(const std::shared_ptr<Handle>& handle, const QImage& frame, QSize source);

    // The last frame shown, as drawn (mirrored when the view mirrors, and
    // scaled to its place in the view).
    QImage LastFrame() const;
    // handler sees each picture as it is drawn (on the thread that draws it).
    void SetDrawnHandler(std::function<void(const QImage&)> handler);

    ~VideoView() override;
    QPaintEngine* paintEngine() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoView(QWidget* target, int render_mode, bool mirror);

    // Notes whether the view can be seen, and tells the handle's owner.
    void SetVisible(bool visible);
    // Takes the newest frame waiting in the handle, if any.
    void TakeLatest(const std::shared_ptr<Handle>& handle);
    // The same for the view's own handle, once a frame was posted.
    Q_INVOKABLE void TakeOwnLatest();
    // Puts picture into the window through the handle's painter (under its lock).
    static void Draw(Handle& handle, const QImage& picture);
    // Draws again what the painter last put (the window was uncovered).
    void RepaintDirect();
    // Where a picture of that size lies in a view of this size.
    static QRect Placement(QSize picture, QSize view, int render_mode);
    // The frame as the view shows it: scaled into size, mirrored if asked.
    static QImage Fitted(const QImage& frame, QSize size, int render_mode, bool mirror);

    int render_mode_;
    bool mirror_;
    QImage frame_;
    std::weak_ptr<Handle> handle_;
    // Made with the view, handed to its handle by Attach.
    std::unique_ptr<XFramePainter> painter_;
    bool direct_ = false;  // drawn by the painter, not through Qt
};

}  // namespace velqo::rtcsdk
