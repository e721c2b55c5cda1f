/*
 * Lets the user try a pen pad: samples from the pad become mouse input on a drawing layer, and a
 * check box starts and stops the pad. One process-wide callback sits between the pad and the pages
 * and passes samples and connection states to the page attached last, under a mutex. On the page's
 * thread a sample is shifted by the scroll offsets, classified against the one before it, and
 * turned into a cursor move, a posted press or release, or both. The callback found on the pad is
 * remembered, and put back when the attached page is destroyed while the pad still holds this one.
 */
#include "mirolan/devicetest/inkboard_test_widget.h"

#include "inkboard/inkboard.h"
#include "inkboard/inkboard_manager.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <mutex>

namespace velqo {

namespace {

constexpr int kConnectedState = static_cast<int>(InkboardState::kConnected);

// The last sample that fell inside the drawing layer, for the whole process.
pen_info g_remembered_sample;

// Checked and unchecked share the same three pictures, so a click alone does not change the look;
// only another prefix does. The six-argument arg() substitutes in one pass, so a percent sign in
// the folder path is not taken for a placeholder.
QString CheckBoxStyle(const QString& folder, const QString& prefix)
{
    const QString normal = folder + prefix + QStringLiteral("_normal.png");
    const QString hover = folder + prefix + QStringLiteral("_hover.png");
    const QString pressed = folder + prefix + QStringLiteral("_pressed.png");
    return QStringLiteral(
               "QCheckBox::indicator:unchecked {  image:url(%1);}QCheckBox::indicator:unchecked:hover {  "
               "image:url(%2);}QCheckBox::indicator:unchecked:pressed {  image:url(%3);}"
               "QCheckBox::indicator:checked {  image:url(%4);}QCheckBox::indicator:checked:hover {  "
               "image:url(%5);}QCheckBox::indicator:checked:pressed {  image:url(%6);}")
        .arg(normal, hover, pressed, normal, hover, pressed);
}

}  // namespace

// The pad's callback: forwards to the page that installed it last, queued
// to that page's thread. It outlives every page, so a pad that still holds
// it after the page has gone only reaches nothing.
class InkboardTestWidget::HandwriteCallbackImpl : public HandwriteDeviceCallback {
public:
    static HandwriteCallbackImpl* Instance()
    {
        static HandwriteCallbackImpl* const instance = new HandwriteCallbackImpl();
        return instance;
    }

    void Attach(InkboardTestWidget* page)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        page_ = page;
    }
    // True when page was the one attached.
    bool Detach(InkboardTestWidget* page)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With page A attached and then page B, destroying A ends here and B keeps receiving.
        if (page_ != page)
            return false;
        page_ = nullptr;
        return true;
    }
    void SetPrevious(HandwriteDeviceCallback* previous)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous_ = previous;
    }
    HandwriteDeviceCallback* Previous()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return previous_;
    }

    void OnPointData(const pen_info& point) override
    {
        // The lock is held until the call is queued. A page being destroyed waits for it in
        // Detach, so the page cannot vanish between the check and the post.
        std::lock_guard<std::mutex> lock(mutex_);
        if (InkboardTestWidget* page = page_) {
            // The page may go before the event is delivered; Qt then drops it.
            QMetaObject::invokeMethod(
                page, [page, point] { page->HandlePenPoint(point); }, Qt::QueuedConnection);
        }
    }
    void OnDeviceConnectState(const InkboardStateNotify& state) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // If the pad reports on the page's own thread, connected slots run right here with mutex_
        // held. They must not call Attach, Detach or InstallCallback, since std::mutex is not
        // recursive.
        if (page_)
            emit page_->SigHandwriteDeviceState(state);
    }

private:
    HandwriteCallbackImpl() = default;

    std::mutex mutex_;
    InkboardTestWidget* page_ = nullptr;
    HandwriteDeviceCallback* previous_ = nullptr;
};

InkboardTestWidget::InkboardTestWidget(QWidget* parent)
    : Widget(parent), inkboard_(InkboardManager::GetInstance()), callback_(HandwriteCallbackImpl::Instance())
{
    // Samples can arrive from here on, before InitializeWindow has made any child widget; the
    // handlers therefore check for null.
    InstallCallback();
    inkboard_->SetTargetSize(kBoardWidth, kBoardHeight);
    inkboard_->SetScaleMode(0);
}

InkboardTestWidget::~InkboardTestWidget()
{
    // Detach comes first so that no further sample is queued to a dying page. The pad is restored
    // only if it still holds this callback; one installed by somebody else in the meantime stays.
    if (callback_->Detach(this) && inkboard_->GetCallback() == callback_)
        inkboard_->SetCallback(callback_->Previous());
}

void InkboardTestWidget::InstallCallback()
{
    callback_->Attach(this);
    HandwriteDeviceCallback* current = inkboard_->GetCallback();
    // Leaving here keeps previous_ intact: recording the callback as its own predecessor would
    // lose the one to restore.
    if (current == callback_)
        return;
    callback_->SetPrevious(current);
    inkboard_->SetCallback(callback_);
}

bool InkboardTestWidget::InitializeWindow()
{
    if (initialized_)
        return true;
    initialized_ = true;
    const QString folder = GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm");
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));

    connect_box_ = new QCheckBox(this);
    connect_box_->setFixedSize(98, 16);
    connect_box_->setCursor(Qt::PointingHandCursor);
    connect_box_->setStyleSheet(CheckBoxStyle(folder, QStringLiteral("/connect")));

    clear_button_ = new QPushButton(this);
    clear_button_->setFixedSize(52, 28);
    clear_button_->setCursor(Qt::PointingHandCursor);
    clear_button_->setStyleSheet(
        QStringLiteral("QPushButton {  background-image:url(%1);  border:none;}QPushButton:hover {  "
                       "background-image:url(%2);}QPushButton:pressed {  background-image:url(%3);}")
            .arg(folder + QStringLiteral("/clear_normal.png"), folder + QStringLiteral("/clear_hover.png"),
                 folder + QStringLiteral("/clear_pressed.png")));

    auto* top_row = new QHBoxLayout;
    top_row->setContentsMargins(0, 5, 0, 0);
    top_row->addStretch();
    top_row->addWidget(connect_box_);
    top_row->addSpacing(20);
    top_row->addWidget(clear_button_);
    top_row->addSpacing(20);

    auto* group = new QGroupBox(this);
    group->setFixedSize(500, 255);
    auto* group_layout = new QVBoxLayout(group);
    // The 480 x 255 board fits the box without scroll bars.
    group_layout->setContentsMargins(0, 0, 0, 0);
    paint_area_ = new PaintArea(this);
    group_layout->addWidget(paint_area_);
    paint_area_->SetPenCursor(QStringLiteral("/skins/default/MouseShape/3.png"));
    // The pad is given the same target size, so HandlePenPoint adds only the scroll offset and
    // does no scaling.
    paint_area_->SetBoardSize(kBoardWidth, kBoardHeight);

    auto* bottom_row = new QHBoxLayout;
    bottom_row->setAlignment(Qt::AlignHCenter);
    bottom_row->setContentsMargins(0, 0, 0, 20);
    bottom_row->addWidget(group);

    main_layout_ = new QVBoxLayout(this);
    main_layout_->addLayout(top_row);
    main_layout_->addLayout(bottom_row);
    main_layout_->setContentsMargins(0, 0, 0, 0);

    // clicked is emitted for user clicks but not by setChecked, so UpdateConnectButton can set the
    // box without starting or stopping the pad.
    connect(connect_box_, &QCheckBox::clicked, this, &InkboardTestWidget::OnInkboardButton);
    connect(clear_button_, &QPushButton::clicked, this, &InkboardTestWidget::OnClearButton);
    // A state reported on the pad's thread is handled on this page's.
    connect(this, &InkboardTestWidget::SigHandwriteDeviceState, this,
            &InkboardTestWidget::OnHandwriteDeviceState);

    // States reported before the connection above never reached the slot, so the current one is
    // read here, after connecting.
    UpdateConnectButton(inkboard_->GetDeviceState() == kConnectedState);
    return true;
}

void InkboardTestWidget::OnInkboardButton(bool connect)
{
    // The classroom may have put its own callback on the pad meanwhile.
    InstallCallback();
    if (connect) {
        // Set again before each start, because another user of the shared pad may have changed
        // them since the constructor ran.
        inkboard_->SetTargetSize(kBoardWidth, kBoardHeight);
        inkboard_->SetScaleMode(0);
        inkboard_->Start();
    } else {
        inkboard_->Stop();
    }
}

void InkboardTestWidget::OnClearButton()
{
    if (paint_area_)
        paint_area_->ClearAllDraw();
}

void InkboardTestWidget::OnHandwriteDeviceState(InkboardStateNotify state)
{
    UpdateConnectButton(state.state == kConnectedState);
}

void InkboardTestWidget::UpdateConnectButton(bool connected)
{
    if (!connect_box_)
        return;
    const QString folder = GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm");
    connect_box_->setStyleSheet(
        CheckBoxStyle(folder, connected ? QStringLiteral("/disconnect") : QStringLiteral("/connect")));
    // A click has already toggled the box, whatever the pad did; the reported state overrides
    // that.
    connect_box_->setChecked(connected);
}

// Adds 1 if the pen is down now and 2 if it was down in the remembered sample: 0 is hovering, 1
// just pressed, 2 just lifted, 3 still down. After a lifted pen, down values 0, 1, 1, 0 inside the
// layer give 0, 1, 3, 2. Outside the layer, or without one, the result is 2 whatever the pen does,
// which ends a stroke at the edge. The bounds are half-open: on a layer 480 wide, x 479 is inside
// and 480 is not.
int InkboardTestWidget::ClassifyPenSample(const pen_info& sample, const QPoint& point, const QWidget* layer)
{
    const bool inside = layer && point.x() >= 0 && point.x() < layer->width() && point.y() >= 0 &&
                        point.y() < layer->height();
    if (!inside) {
        // Forgetting the pressed state makes a pen that comes back still down count as 1, a new
        // press, instead of 3.
        g_remembered_sample.down = 0;
        return 2;
    }
    const int kind = (sample.down != 0 ? 1 : 0) + (g_remembered_sample.down != 0 ? 2 : 0);
    g_remembered_sample = sample;
    return kind;
}

void InkboardTestWidget::HandlePenPoint(const pen_info& sample)
{
    if (!paint_area_)
        return;
    PaintWidget* layer = paint_area_->GetPaintWidget();
    // Pad coordinates refer to the visible part of the area: x 100 with the view scrolled by 30 is
    // layer x 130.
    const QPoint point(sample.x + paint_area_->horizontalScrollBar()->value(),
                       sample.y + paint_area_->verticalScrollBar()->value());
    const int kind = ClassifyPenSample(sample, point, layer);
    // The cursor follows every inside sample, hovering ones included, and stays put for those
    // outside.
    if (point.x() >= 0 && point.x() < layer->width() && point.y() >= 0 && point.y() < layer->height())
        QCursor::setPos(layer->mapToGlobal(point));
    // Kinds 0 and 3 post nothing, so a drag shows only as cursor movement. Each outside sample
    // posts a release, so the layer has to accept releases with no press before them.
    if (kind != 1 && kind != 2)
        return;
    const QEvent::Type type = kind == 1 ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    // postEvent takes ownership of the event, which must therefore be on the heap, and the layer
    // receives it later from the event loop, ahead of normal-priority posted events.
    QCoreApplication::postEvent(layer,
                                new QMouseEvent(type, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier),
                                Qt::HighEventPriority);
}

}  // namespace velqo
