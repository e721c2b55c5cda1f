/*
 * Builds one row of widgets and links its clicks to signals and head icon effects. A camera click
 * emits CameraStateChanged and flips the raised-hand mark; a microphone click emits
 * MicStateChanged and starts the shaking, which a click on the head stops. The head picture is
 * reloaded from its stored path whenever the icon is rebuilt, so the hand never has to be erased
 * from it.
 */
#include "libuiparts/list_widget_item.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

namespace velqo {

namespace {

const QSize kHeadSize(53, 54);

QImage ScaledHead(const QString& path)
{
    // The aspect ratio is ignored so that the result is exactly 53 by 54; an unreadable file gives
    // a null image.
    return QImage(path).scaled(kHeadSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

ListWidgetItem::ListWidgetItem(QWidget* parent)
    : QWidget(parent), skins_dir_(QCoreApplication::applicationDirPath() + QStringLiteral("/skins/"))
{
    head_button_ = new QPushButton(this);
    head_button_->setIconSize(kHeadSize);
    head_button_->setFixedSize(kHeadSize);
    head_button_->setStyleSheet(QStringLiteral("border:none;"));
    name_label_ = new QLabel(this);
    name_label_->setFixedSize(80, 54);
    name_label_->setAlignment(Qt::AlignVCenter);
    name_label_->setTextFormat(Qt::PlainText);
    camera_toggle_ = new QCheckBox(this);
    mic_toggle_ = new QCheckBox(this);
    camera_toggle_->setFixedSize(21, 21);
    mic_toggle_->setFixedSize(21, 21);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(20);
    layout->addWidget(head_button_, 0, Qt::AlignVCenter);
    layout->addWidget(name_label_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so keeps the toggles at the right end of the row.
    layout->addStretch();
    layout->addWidget(camera_toggle_, 0, Qt::AlignVCenter);
    layout->addWidget(mic_toggle_, 0, Qt::AlignVCenter);

    camera_toggle_->setStyleSheet(ToggleStyle(QStringLiteral("default/ClassRoom/camera.png"),
                                              QStringLiteral("default/ClassRoom/camera_disable.png")));
    mic_toggle_->setStyleSheet(ToggleStyle(QStringLiteral("default/ClassRoom/mic.png"),
                                           QStringLiteral("default/ClassRoom/mic_mute.png")));
    shake_ = new QPropertyAnimation(head_button_, "pos", this);

    // The clicked signal comes from user clicks, not from setChecked, so setting a toggle from
    // code would not emit the row's signals.
    connect(head_button_, &QPushButton::clicked, this, &ListWidgetItem::OnIconClicked);
    connect(camera_toggle_, &QCheckBox::clicked, this, &ListWidgetItem::OnCameraClicked);
    connect(mic_toggle_, &QCheckBox::clicked, this, &ListWidgetItem::OnMicClicked);
}

ListWidgetItem::~ListWidgetItem() = default;

QString ListWidgetItem::ToggleStyle(const QString& on, const QString& off) const
{
    return QStringLiteral(
               "QCheckBox::indicator:unchecked{image:url(%1);}"
               "QCheckBox::indicator:checked{image:url(%2);}")
        .arg(skins_dir_ + on, skins_dir_ + off);
}

void ListWidgetItem::SetHeadIcon(QString& name)
{
    head_icon_path_ = skins_dir_ + name;
    head_button_->setIcon(QIcon(QPixmap::fromImage(ScaledHead(head_icon_path_))));
}

void ListWidgetItem::SetNameText(QString& name)
{
    // Elided against the label's present width, and the full name is not kept; call SetNameSize
    // first if the size is to change.
    name_label_->setText(name_label_->fontMetrics().elidedText(name, Qt::ElideMiddle, name_label_->width()));
}

void ListWidgetItem::SetUID(QString id)
{
    member_id_ = std::move(id);
}

QString ListWidgetItem::GetUID()
{
    return member_id_;
}

void ListWidgetItem::SetIconSize(int w, int h)
{
    // Resizes the button only; the icon size stays at kHeadSize.
    head_button_->setFixedSize(w, h);
}

void ListWidgetItem::SetNameSize(int w, int h)
{
    name_label_->setFixedSize(w, h);
}

void ListWidgetItem::SetButtonSize(int w, int h)
{
    camera_toggle_->setFixedSize(w, h);
    mic_toggle_->setFixedSize(w, h);
}

QIcon ListWidgetItem::HeadIcon(bool raised) const
{
    QImage head = ScaledHead(head_icon_path_);
    if (raised) {
        // A missing head still shows the hand on an empty head of its size.
        if (head.isNull()) {
            head = QImage(kHeadSize, QImage::Format_ARGB32_Premultiplied);
            head.fill(Qt::transparent);
        }
        // The painter lives only in this block, so painting has ended before the image is
        // converted below.
        QPainter painter(&head);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, QImage(skins_dir_ + QStringLiteral("default/ClassRoom/raise_hand.png")));
    }
    return QIcon(QPixmap::fromImage(head));
}

void ListWidgetItem::RaiseHand(bool raised)
{
    raised_hand_ = raised;
    head_button_->setIcon(HeadIcon(raised));
}

void ListWidgetItem::InitAnimation()
{
    // Saved once, on the first start: during a shake the button is off its place, and reading it
    // again would shift the origin. The layout must have placed the button before that.
    if (!origin_saved_) {
        origin_x_ = head_button_->x();
        origin_y_ = head_button_->y();
        origin_saved_ = true;
    }
    const QPoint origin(origin_x_, origin_y_);
    shake_->setDuration(500);
    shake_->setLoopCount(-1);
    shake_->setStartValue(origin);
    shake_->setEndValue(origin);
    shake_->setKeyValueAt(0, origin);
    // The head swings up and left and back within each 500 ms loop: from (11, 10) it passes (8,
    // 7), (5, 10) and (8, 7) before returning. The loop count of -1 repeats this until stop().
    shake_->setKeyValueAt(0.25, origin + QPoint(-3, -3));
    shake_->setKeyValueAt(0.5, origin + QPoint(-6, 0));
    shake_->setKeyValueAt(0.75, origin + QPoint(-3, -3));
    shake_->setKeyValueAt(1, origin);
    shake_->start();
}

void ListWidgetItem::StartRaiseHandAnimat()
{
    InitAnimation();
    head_button_->setCursor(Qt::PointingHandCursor);
    shaking_ = true;
}

void ListWidgetItem::OnIconClicked()
{
    // Before the first shake no origin is saved, and the move below would send the button to (0,
    // 0).
    if (!shaking_)
        return;
    shake_->stop();
    head_button_->setIcon(QIcon(QPixmap::fromImage(ScaledHead(head_icon_path_))));
    // Stopping leaves the button wherever the animation had it, so it is put back by hand.
    head_button_->move(origin_x_, origin_y_);
    head_button_->setCursor(Qt::ArrowCursor);
}

void ListWidgetItem::OnCameraClicked(bool check)
{
    // check is true when the box shows its "off" picture, so listeners receive true for switched
    // off.
    emit CameraStateChanged(check, member_id_);
    RaiseHand(!raised_hand_);
}

void ListWidgetItem::OnMicClicked(bool check)
{
    emit MicStateChanged(check, member_id_);
    StartRaiseHandAnimat();
}

}  // namespace velqo
