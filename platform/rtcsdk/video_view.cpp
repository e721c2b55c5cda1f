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

QPointer<VideoView> VideoView::Attach(void* window, int render_mode, bool mirror)
{
    if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QPointer<VideoView> view;
    QWidget* target = nullptr;
    RunOn(QCoreApplication::instance(), [&] {
        target = QWidget::find(reinterpret_cast<WId>(window));
        if (target)
            view = new VideoView(target, render_mode, mirror);
    });
    return view;
}

void VideoView::Detach(QPointer<VideoView> view)
{
    if (view)
        QMetaObject::invokeMethod(view, [view] {
            if (view)
                delete view.data();
        });
}

void VideoView::Show(QPointer<VideoView> view, const QImage& frame)
{
    if (!view)
        return;
    QMetaObject::invokeMethod(view, [view, frame] {
        if (!view)
            return;
        view->frame_ = view->mirror_ ? frame.mirrored(true, false) : frame;
        view->update();
    });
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
