#include "platform/rtcsdk/video_view.h"

#include "platform/rtcsdk/rtc_engine.h"

#include <QApplication>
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
    lower();
    target->installEventFilter(this);
    show();
}

std::shared_ptr<VideoView::Handle> VideoView::Attach(void* window, int render_mode, bool mirror)
{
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
    RunOn(view, [&] {
        if (view) {
            view->handle_ = handle;
            handle->visible = view->isVisible();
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
        handle->view = nullptr;
    }
    if (view)
        QMetaObject::invokeMethod(view, [view] {
            if (view)
                delete view.data();
        });
}

void VideoView::Show(const std::shared_ptr<Handle>& handle, const QImage& frame)
{
    if (!handle)
        return;
    std::lock_guard<std::mutex> lock(handle->mutex);
    handle->latest = frame;
    if (handle->posted || !handle->view || !handle->visible)
        return;
    handle->posted = true;
    QMetaObject::invokeMethod(handle->view, [handle] {
        QPointer<VideoView> view;
        {
            std::lock_guard<std::mutex> lock(handle->mutex);
            handle->posted = false;
            view = handle->view;
        }
        if (view)
            view->TakeLatest(handle);
    });
}

void VideoView::TakeLatest(const std::shared_ptr<Handle>& handle)
{
    QImage latest;
    {
        std::lock_guard<std::mutex> lock(handle->mutex);
        latest = std::move(handle->latest);
        handle->latest = QImage();
    }
    if (latest.isNull())
        return;
    frame_ = mirror_ ? latest.mirrored(true, false) : latest;
    update();
}

void VideoView::showEvent(QShowEvent*)
{
    if (const std::shared_ptr<Handle> handle = handle_.lock()) {
        handle->visible = true;
        TakeLatest(handle);
    }
}

void VideoView::hideEvent(QHideEvent*)
{
    if (const std::shared_ptr<Handle> handle = handle_.lock())
        handle->visible = false;
}

bool VideoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget*>(watched)->rect());
    return QWidget::eventFilter(watched, event);
}

void VideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    const QSize scaled = frame_.size().scaled(
        size(), render_mode_ == kRenderFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    QRect target(QPoint(0, 0), scaled);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

}  // namespace velqo::rtcsdk
