/*
 * Shows the results of the camera, microphone and sound checks as a small frameless card with one
 * row per device. The three results arrive in the constructor, which fills the rows, stacks them
 * under a close button and sizes the window to fit. The results are not stored, so showing new
 * ones takes a new widget.
 */
#include "mirolan/classroom/widgets/device_test_notify_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/compositor_probe.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/classroom/widgets/shadow_frame.h"
#include "mirolan/devicetest/notify_item_widget.h"

#include <QColor>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {
namespace {

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";
const char kCloseStyle[] =
    "QPushButton{background-image:url(%1);background-repeat:no-repeat;border:none;}"
    "QPushButton:hover{background-image:url(%2);}QPushButton:pressed{background-image:url(%3);}";
const QColor kOkColor(94, 133, 200);
const QColor kFailColor(218, 113, 148);

}  // namespace

DeviceTestNotifyWidget::DeviceTestNotifyWidget(QWidget* parent, bool micphone_ok, bool camera_ok,
                                               bool audio_play_ok)
    : QWidget(parent), folder_(UiDirectoryManager()->GetSkinsDirPath() + QLatin1String(kImageFolder))
{
    close_button_ = new QPushButton(this);
    close_button_->setFixedSize(10, 10);
    // The three paths fill %1 to %3 in one arg call. Chained calls would also substitute a place
    // marker that happened to occur in the folder path.
    close_button_->setStyleSheet(QString::fromLatin1(kCloseStyle)
                                     .arg(folder_ + QStringLiteral("close_normal.png"),
                                          folder_ + QStringLiteral("close_hover.png"),
                                          folder_ + QStringLiteral("close_pressed.png")));

    camera_item_ = new NotifyItemWidget(this);
    micphone_item_ = new NotifyItemWidget(this);
    sound_item_ = new NotifyItemWidget(this);
    FillItem(sound_item_, audio_play_ok, QStringLiteral("声音正常"), QStringLiteral("声音异常"),
             QStringLiteral("未检测到可用设备或设备异常，请尝试重新插拔耳机、扬声器"));
    FillItem(camera_item_, camera_ok, QStringLiteral("摄像头正常"), QStringLiteral("摄像头异常"),
             QStringLiteral("请确认摄像头已插入并安装最新驱动，或其它程序正在占用此摄像头"));
    camera_item_->adjustSize();
    adjustSize();
    FillItem(micphone_item_, micphone_ok, QStringLiteral("话筒正常"), QStringLiteral("话筒异常"),
             QStringLiteral("未检测到麦克风，请尝试重新插入麦克风或在设备列表中开启"));

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(camera_item_);
    rows->addWidget(micphone_item_);
    rows->addWidget(sound_item_);

    auto* card = new QVBoxLayout();
    card->setContentsMargins(20, 25, 20, 20);
    card->setSpacing(0);
    card->addWidget(close_button_, 0, Qt::AlignRight);
    card->addLayout(rows);
    // Takes up spare height when the card is at its minimum, so the rows stay together at the top.
    card->addStretch();

    shadow_frame_ = new ShadowFrame(this);
    shadow_frame_->SetImagePath(folder_ + QStringLiteral("device_test_notify_background.png"));
    shadow_frame_->SetNinePatchPoints(QPoint(150, 30), QPoint(155, 31));
    // Moves the button and rows into shadow_frame_, although they were created as children of this
    // widget.
    shadow_frame_->setLayout(card);
    shadow_frame_->setFixedWidth(kWidth);
    shadow_frame_->setMinimumHeight(kMinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(shadow_frame_);
    // Qt::Tool makes this a window of its own even with a parent. setWindowFlags also leaves the
    // widget hidden, so the caller has to show it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    CompositorProbe::SetTranslucentBackground(this);
    // Sized again now that the rows are laid out, so the card grows to
    // hold a wrapped advice text.
    adjustSize();

    // close() hides the window without deleting it, since no delete-on-close attribute is set
    // here.
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
}

// Expects a fresh item: the ok branch leaves the description alone, so an item that had failed
// before would keep its advice. With camera_ok false, the camera row gets the warning icon, the
// failure text in kFailColor and the advice.
void DeviceTestNotifyWidget::FillItem(NotifyItemWidget* item, bool ok, const QString& ok_text,
                                      const QString& fail_text, const QString& advice)
{
    if (ok) {
        item->SetIcon(folder_ + QStringLiteral("device_test_ok.png"));
        item->SetText(ok_text);
        item->SetTextColor(kOkColor);
        return;
    }
    item->SetIcon(folder_ + QStringLiteral("device_test_warn.png"));
    item->SetText(fail_text);
    item->SetTextColor(kFailColor);
    item->SetDescription(advice);
}

}  // namespace velqo
