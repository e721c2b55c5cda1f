/*
 * Carries pictures from the threads that bring them into a child widget covering a target window.
 * Show scales each frame on the caller's thread, then either puts it straight into the window
 * through the X painter or leaves it in the shared Handle and posts one call for the widget's
 * thread to paint it. The Handle's mutex guards what both sides touch. The view refers to its
 * Handle weakly, so whoever called Attach keeps it alive, and Detach ends the view.
 */
#include "platform/rtcsdk/video_view.h"

#include "platform/rtcsdk/rtc_engine.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QThread>

namespace velqo::rtcsdk {

namespace {

// Runs task on object's thread and waits for it (at once when already there).
template <typename Task>
void RunOn(QObject* object, Task task)
{
    // A blocking queued call to the current thread would wait for itself forever.
    if (QThread::currentThread() == object->thread())
        task();
    else
        QMetaObject::invokeMethod(object, task, Qt::BlockingQueuedConnection);
}

}  // namespace

VideoView::VideoView(QWidget* target, int render_mode, bool mirror)
    : QWidget(target), render_mode_(render_mode), mirror_(mirror)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(target->rect());
    target->installEventFilter(this);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A window of its own, which Qt leaves to the painter.
        setAttribute(Qt::WA_NativeWindow);
        // Asking for winId creates the native window, so its attribute is set before. Without a
        // painter the view falls back to painting through Qt. direct_ remembers the choice,
        // because Attach moves painter_ away.
        painter_ = XFramePainter::ForWindow(static_cast<uint32_t>(winId()));
        direct_ = painter_ != nullptr;
        setAttribute(Qt::WA_PaintOnScreen, direct_);
        setAttribute(Qt::WA_NoSystemBackground, direct_);
    }
    lower();
    show();
}

VideoView::~VideoView()
{
    // The window goes with the view: nothing may be put into it after.
    if (const std::shared_ptr<Handle> handle = handle_.lock()) {
        // Waiting for the lock lets a picture being put on another thread finish before the
        // painter closes.
        std::lock_guard<std::mutex> lock(handle->mutex);
        if (handle->painter)
            handle->painter->Close();
    }
}

QPaintEngine* VideoView::paintEngine() const
{
    // A widget that paints on screen by itself gives Qt no engine to paint it with.
    return direct_ ? nullptr : QWidget::paintEngine();
}

QImage VideoView::LastFrame() const
{
    if (!direct_)
        return frame_;
    const std::shared_ptr<Handle> handle = handle_.lock();
    if (!handle)
        return {};
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->drawn;
}

void VideoView::SetDrawnHandler(std::function<void(const QImage&)> handler)
{
    if (const std::shared_ptr<Handle> handle = handle_.lock()) {
        std::lock_guard<std::mutex> lock(handle->mutex);
        handle->on_drawn = std::move(handler);
    }
}

std::shared_ptr<VideoView::Handle> VideoView::Attach(void* window, int render_mode, bool mirror)
{
    // Widgets need a QApplication; a plain QCoreApplication cannot hold them.
    if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QPointer<VideoView> view;
    RunOn(QCoreApplication::instance(), [&] {
        if (QWidget* target = QWidget::find(reinterpret_cast<WId>(window)))
            view = new VideoView(target, render_mode, mirror);
    });
    if (!view)
        return nullptr;
    auto handle = std::make_shared<Handle>();
    handle->view = view;
    // The show and resize events of the constructor found no handle yet, so the state they would
    // have noted is copied here, on the view's own thread.
    RunOn(view, [&] {
        if (view) {
            view->handle_ = handle;
            handle->visible = view->isVisible();
            handle->size = view->size();
            handle->render_mode = view->render_mode_;
            handle->mirror = view->mirror_;
            handle->painter = std::move(view->painter_);
        }
    });
    return handle;
}

void VideoView::Detach(const std::shared_ptr<Handle>& handle)
{
    if (!handle)
        return;
    QPointer<VideoView> view;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        view = handle->view;
        // Cleared under the lock before the view is deleted, so a Show that takes the lock later
        // draws nothing more. From another thread the deletion is only queued, and Detach can
        // return before it happens.
        handle->view = nullptr;
    }
    if (view)
        QMetaObject::invokeMethod(view, [view] {
            // The target may have deleted its child first; the QPointer is null then.
            if (view)
                delete view.data();
        });
}

QSize VideoView::Show(const std::shared_ptr<Handle>& handle, const QImage& frame, QSize source)
{
    // A frame nobody sees (the first after a preview starts: its event
    // counts it) comes as small as it can be.
    constexpr int kUnseen = 64;
    // A 640x360 source gives 64x36 here.
    if (!handle)
        return source.scaled(kUnseen, kUnseen, Qt::KeepAspectRatio);
    std::unique_lock<std::mutex> lock(handle->mutex);
    if (!handle->view || !handle->visible) {
        handle->latest = frame;  // fitted when the view shows again
        handle->latest_fitted = false;
        return {};
    }
    const QSize size = handle->size;
    const int render_mode = handle->render_mode;
    const bool mirror = handle->mirror;
    // Scaling is the slow part and runs unlocked, so the view's thread is not held up. The view
    // may be detached or resized meanwhile, which is why it is checked again below and Draw
    // compares sizes.
    lock.unlock();
    const QImage fitted = Fitted(frame, size, render_mode, mirror);
    const QSize wanted = size.isEmpty() ? QSize() : Placement(source, size, render_mode).size();
    lock.lock();
    if (handle->painter) {
        if (handle->view)
            Draw(*handle, fitted);
        return wanted;
    }
    handle->latest = fitted;
    handle->latest_fitted = true;
    // One call in the queue is enough: it takes whatever frame is newest when it runs.
    if (handle->posted || !handle->view)
        return wanted;
    handle->posted = true;
    // Called by name: nothing of ours travels through Qt's queue, whose
    // lock the thread sanitizer cannot see; the view finds the frame through
    // its own handle, under the handle's lock.
    QMetaObject::invokeMethod(handle->view, "TakeOwnLatest", Qt::QueuedConnection);
    return wanted;
}

void VideoView::TakeOwnLatest()
{
    const std::shared_ptr<Handle> handle = handle_.lock();
    if (!handle)
        return;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        // Cleared before the frame is taken. A frame arriving in between posts a call of its own,
        // which at worst finds nothing; cleared afterwards, that frame could be left waiting
        // without a call.
        handle->posted = false;
    }
    TakeLatest(handle);
}

void VideoView::TakeLatest(const std::shared_ptr<Handle>& handle)
{
    QImage latest;
    bool fitted = false;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        latest = std::move(handle->latest);
        fitted = handle->latest_fitted;
        handle->latest = QImage();
    }
    if (latest.isNull())
        return;
    // A frame that waited while hidden; one fitted before a resize is
    // drawn scaled until the next comes.
    latest = fitted ? latest : Fitted(latest, size(), render_mode_, mirror_);
    if (direct_) {
        std::lock_guard<std::mutex> lock(handle->mutex);
        if (handle->painter)
            Draw(*handle, latest);
        return;
    }
    frame_ = latest;
    update();
}

// The caller holds the handle's lock, and on_drawn runs under it, so a handler on this path must
// not call LastFrame or SetDrawnHandler.
void VideoView::Draw(Handle& handle, const QImage& picture)
{
    QImage shown = picture;
    QRect place = Placement(shown.size(), handle.size, handle.render_mode);
    if (place.size() != shown.size()) {  // fitted before a resize
        // Pictures reach here already mirrored where asked; mirroring again would turn them back.
        shown = Fitted(shown, handle.size, handle.render_mode, false);
        place = Placement(shown.size(), handle.size, handle.render_mode);
    }
    handle.painter->Put(shown, place, handle.size);
    handle.drawn = shown;
    if (handle.on_drawn)
        handle.on_drawn(shown);
}

// Centres the scaled picture. For 1280x720 in a 400x400 view, fitting gives 400x225 with bars
// above and below; the other mode gives 711x400, starting left of the view, so its sides are cut
// off.
QRect VideoView::Placement(QSize picture, QSize view, int render_mode)
{
    QRect target(QPoint(0, 0),
                 picture.scaled(
                     view, render_mode == kRenderFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding));
    target.moveCenter(QRect(QPoint(0, 0), view).center());
    return target;
}

QImage VideoView::Fitted(const QImage& frame, QSize size, int render_mode, bool mirror)
{
    if (size.isEmpty() || frame.isNull())
        return frame;
    // Already the size of its place (scaled on its way here): drawn as it is.
    if (Placement(frame.size(), size, render_mode).size() == frame.size() &&
        frame.format() == QImage::Format_RGB32)
        return mirror ? frame.mirrored(true, false) : frame;
    QImage fitted(size, QImage::Format_RGB32);
    fitted.fill(Qt::black);
    QPainter painter(&fitted);
    if (mirror) {
        // Together these map x to width - x: in a view 400 wide, 100 lands on 300.
        painter.translate(size.width(), 0);
        painter.scale(-1, 1);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(Placement(frame.size(), size, render_mode), frame);
    return fitted;
}

void VideoView::resizeEvent(QResizeEvent*)
{
    if (const std::shared_ptr<Handle> handle = handle_.lock()) {
        std::lock_guard<std::mutex> lock(handle->mutex);
        // Show reads this on other threads, so the next frame is fitted to the new size and asks
        // for it.
        handle->size = size();
    }
}

void VideoView::showEvent(QShowEvent*)
{
    SetVisible(true);
}

void VideoView::hideEvent(QHideEvent*)
{
    SetVisible(false);
}

void VideoView::SetVisible(bool visible)
{
    const std::shared_ptr<Handle> handle = handle_.lock();
    if (!handle)
        return;
    // Set before the waiting frame is taken: a Show that still saw the view hidden stores its
    // frame under the lock TakeLatest needs next, so that frame is not missed.
    handle->visible = visible;
    if (visible)
        TakeLatest(handle);
    std::function<void()> tell;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        // Copied out so that the handler runs unlocked and may use the handle itself.
        tell = handle->on_visibility;
    }
    if (tell)
        tell();
}

bool VideoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget*>(watched)->rect());
    // The target still gets its own resize event; the filter only listens.
    return QWidget::eventFilter(watched, event);
}

void VideoView::paintEvent(QPaintEvent*)
{
    if (direct_) {
        RepaintDirect();
        return;
    }
    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Fitted frames are copied as they are; one of an older size is scaled.
    const QRect place = Placement(frame_.size(), size(), render_mode_);
    // The view is declared opaque, so Qt clears nothing behind it and uncovered parts must be
    // painted here.
    if (!place.contains(rect()))
        painter.fillRect(rect(), Qt::black);
    if (place.size() != frame_.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, frame_);
    std::function<void(const QImage&)> tell;
    if (const std::shared_ptr<Handle> handle = handle_.lock()) {
        std::lock_guard<std::mutex> lock(handle->mutex);
        tell = handle->on_drawn;
    }
    // Runs at each repaint, so the handler can see the same picture more than once.
    if (tell)
        tell(frame_);
}

void VideoView::RepaintDirect()
{
    // What a window over the view uncovered: the last picture again, or
    // black before the first.
    const std::shared_ptr<Handle> handle = handle_.lock();
    if (!handle) {
        // Before Attach the view still owns its painter; once the painter was handed over and the
        // handle is gone, nothing is put.
        if (painter_)
            painter_->Put(QImage(), QRect(), size());
        return;
    }
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (!handle->painter)
        return;
    if (handle->drawn.isNull())
        handle->painter->Put(QImage(), QRect(), handle->size);
    else
        Draw(*handle, handle->drawn);
}

}  // namespace velqo::rtcsdk
