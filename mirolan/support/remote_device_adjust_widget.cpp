/*
 * Shows one participant's speakers, microphones and cameras from a JSON text, and sends that text
 * back with the devices picked here. SetUserId names the participant and empties the page,
 * SetDeviceInfo accepts only that participant's text, and settings_ then holds it. Each change of
 * a list's selection, by the user or by the filling code, goes through ChooseDevice into
 * settings_, which OnSendButton turns back into text. InitializeWindow must run before the id, the
 * devices or the volumes are set, since those methods use its widgets without a null check.
 */
#include "mirolan/support/remote_device_adjust_widget.h"

#include "mirolan/support/device_info_messenger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace velqo {

namespace {

// These keys serve both to read a received text and to write into the held one, so a pick lands in
// the field it was read from. Each device kind is an object with its entries under kDevList and
// the id in use under kCurDevId.
const QString kPlayout = QStringLiteral("playout");
const QString kMicrophone = QStringLiteral("microphone");
const QString kCamera = QStringLiteral("camera");
const QString kDevList = QStringLiteral("devlist");
const QString kCurDevId = QStringLiteral("curdevid");
const QString kUserId = QStringLiteral("userid");
constexpr int kSliderMax = 100;

QFont PageFont()
{
    return QFont(QStringLiteral("Microsoft Yahei"), 11);
}

QLabel* ResultLabel(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("测试结果：未测试"), parent);
    label->setFont(PageFont());
    return label;
}

// The entry a received device object puts first: the last one whose id is
// the one in use, else the first.
int ChosenEntry(const QJsonObject& device)
{
    const QString current = device.value(kCurDevId).toString();
    const QJsonArray list = device.value(kDevList).toArray();
    // With ids a, b, b and b in use the result is 2; with c in use it stays 0. An empty list gives
    // 0 too, so a caller must check the range before it reads the entry.
    int chosen = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("devid")).toString() == current)
            chosen = i;
    }
    return chosen;
}

// The volume the member's record gives the entry put first (0 to 100);
// none when the record carries no number there.
std::optional<int> ChosenVolume(const QJsonObject& device)
{
    const QJsonArray list = device.value(kDevList).toArray();
    const int chosen = ChosenEntry(device);
    if (chosen >= list.size())
        return std::nullopt;
    const QJsonValue volume = list.at(chosen).toObject().value(QStringLiteral("volume"));
    if (!volume.isDouble())
        return std::nullopt;
    // A volume of 130 becomes 100 and -5 becomes 0, which keeps the result within the slider's
    // range.
    return std::clamp(volume.toInt(), 0, kSliderMax);
}

// A group of a device list over a volume row (when there is a slider) and
// the result line.
QGroupBox* DeviceGroup(const QString& title, QComboBox* list, QSlider* slider, QLabel* value, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setFont(PageFont());
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(list);
    // The camera group passes null for both slider and value, so value may be used only inside
    // this branch.
    if (slider) {
        auto* volume = new QHBoxLayout;
        volume->addWidget(new QCheckBox(group));
        volume->addWidget(slider);
        volume->addWidget(value);
        column->addLayout(volume);
    }
    column->addWidget(ResultLabel(group));
    // Installing the row on the group and adding the column to it makes the group the parent of
    // the list, slider and label, whatever parent they were created with.
    auto* row = new QHBoxLayout(group);
    row->setAlignment(Qt::AlignTop);
    row->addLayout(column);
    return group;
}

QSlider* VolumeSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, kSliderMax);
    return slider;
}

QLabel* VolumeLabel(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setFont(PageFont());
    label->setFixedWidth(35);
    return label;
}

QComboBox* DeviceList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setFont(PageFont());
    list->setFixedHeight(30);
    return list;
}

QPushButton* PageButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(PageFont());
    button->setFixedSize(90, 30);
    return button;
}

}  // namespace

RemoteDeviceAdjustWidget::RemoteDeviceAdjustWidget(QWidget* parent) : Widget(parent) {}

RemoteDeviceAdjustWidget::~RemoteDeviceAdjustWidget() = default;

bool RemoteDeviceAdjustWidget::InitializeWindow()
{
    playout_list_ = DeviceList(this);
    playout_slider_ = VolumeSlider(this);
    playout_value_ = VolumeLabel(this);
    microphone_list_ = DeviceList(this);
    microphone_slider_ = VolumeSlider(this);
    microphone_value_ = VolumeLabel(this);
    camera_list_ = DeviceList(this);
    camera_list_->setFixedSize(320, 30);
    send_button_ = PageButton(QStringLiteral("同步到对方"), this);
    update_button_ = PageButton(QStringLiteral("刷新"), this);

    auto* buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignBottom);
    buttons->addWidget(send_button_);
    buttons->addWidget(update_button_);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(
        DeviceGroup(QStringLiteral("扬声器设备"), playout_list_, playout_slider_, playout_value_, this));
    layout->addWidget(DeviceGroup(QStringLiteral("麦克风设备"), microphone_list_, microphone_slider_,
                                  microphone_value_, this));
    layout->addWidget(DeviceGroup(QStringLiteral("摄像头设备"), camera_list_, nullptr, nullptr, this));
    layout->addSpacing(40);
    layout->addLayout(buttons);

    using Self = RemoteDeviceAdjustWidget;
    // qOverload picks the int form of the signal, which in Qt 5 also has a QString form. The lists
    // are still empty when they are connected, so building the page calls none of these handlers.
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(playout_list_, changed, this, &Self::OnPlayoutCurrentIndexChanged);
    connect(microphone_list_, changed, this, &Self::OnMicrophoneCurrentIndexChanged);
    connect(camera_list_, changed, this, &Self::OnCameraCurrentIndexChanged);
    connect(playout_slider_, &QSlider::valueChanged, this, &Self::OnPalyoutVolumeValueChanged);
    connect(microphone_slider_, &QSlider::valueChanged, this, &Self::OnMicrophoneVolumeValueChanged);
    connect(send_button_, &QPushButton::clicked, this, &Self::OnSendButton);
    connect(update_button_, &QPushButton::clicked, this, &Self::OnUpdateButton);
    return true;
}

void RemoteDeviceAdjustWidget::SetUserId(const QString& id)
{
    // From here on SetDeviceInfo turns away a late answer from the former participant. Setting the
    // same id again empties the page as well.
    user_id_ = id;
    playout_list_->clear();
    microphone_list_->clear();
    camera_list_->clear();
    // Clearing blanked the held choices: what is held must never go back,
    // to anybody, until the participant has answered again.
    settings_ = QJsonObject();
}

void RemoteDeviceAdjustWidget::SetDeviceInfo(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject received = document.object();
    // Another participant's devices must not be sent back in the name of
    // the one shown.
    const QJsonValue owner = received.value(kUserId);
    // A missing userid would read as an empty string and so match a page that has no id yet; the
    // isString test rules that out.
    if (!owner.isString() || owner.toString() != user_id_)
        return;
    // This must come before the lists change, because their signals write into settings_. With ids
    // a, b and b in use, clearing a filled list blanks the held id, adding the first entry sets it
    // to a, and selecting index 1 sets it back to b. The lists are filled from received, which
    // those steps leave unchanged.
    settings_ = received;
    playout_list_->clear();
    microphone_list_->clear();
    camera_list_->clear();
    FillList(playout_list_, kPlayout, received);
    FillList(microphone_list_, kMicrophone, received);
    FillList(camera_list_, kCamera, received);
    // The sliders show the volumes the member's record says it has.
    if (const auto volume = ChosenVolume(received.value(kPlayout).toObject()))
        SetPlayoutVolume(*volume);
    if (const auto volume = ChosenVolume(received.value(kMicrophone).toObject()))
        SetMicrophoneVolume(*volume);
}

void RemoteDeviceAdjustWidget::FillList(QComboBox* list, const QString& kind, const QJsonObject& received)
{
    const QJsonObject device = received.value(kind).toObject();
    const int chosen = ChosenEntry(device);
    for (const QJsonValue& entry : device.value(kDevList).toArray())
        list->addItem(entry.toObject().value(QStringLiteral("devname")).toString());
    // Adding the first entry to an empty list already selects index 0, so this matters for a later
    // entry. When the list has no entries, the selection stays at -1.
    list->setCurrentIndex(chosen);
}

void RemoteDeviceAdjustWidget::ChooseDevice(const QString& kind, int index)
{
    if (!settings_.contains(kind))
        return;  // nothing received of that kind: nothing to send back
    QJsonObject device = settings_.value(kind).toObject();
    const QJsonArray list = device.value(kDevList).toArray();
    // Index -1, which a cleared list reports, gives an empty id instead of a read outside the
    // array.
    const QString id = index >= 0 && index < list.size()
                           ? list.at(index).toObject().value(QStringLiteral("devid")).toString()
                           : QString();
    device.insert(kCurDevId, id);
    // value() returned a copy, so the changed device has to be put back to take effect in
    // settings_.
    settings_.insert(kind, device);
}

void RemoteDeviceAdjustWidget::OnPlayoutCurrentIndexChanged(int index)
{
    ChooseDevice(kPlayout, index);
}

void RemoteDeviceAdjustWidget::OnMicrophoneCurrentIndexChanged(int index)
{
    ChooseDevice(kMicrophone, index);
}

void RemoteDeviceAdjustWidget::OnCameraCurrentIndexChanged(int index)
{
    ChooseDevice(kCamera, index);
}

void RemoteDeviceAdjustWidget::OnPalyoutVolumeValueChanged(int value)
{
    // Only the number beside the slider changes. settings_ is not touched, so moving a slider does
    // not alter the text that is sent.
    playout_value_->setText(QString::number(value));
}

void RemoteDeviceAdjustWidget::OnMicrophoneVolumeValueChanged(int value)
{
    microphone_value_->setText(QString::number(value));
}

void RemoteDeviceAdjustWidget::SetPlayoutVolume(int value)
{
    // The label needs no write here: a real change of value emits valueChanged, whose handler sets
    // it. Slider and label both start at 0, so they agree even when 0 is set first.
    playout_slider_->setValue(value);
}

void RemoteDeviceAdjustWidget::SetMicrophoneVolume(int value)
{
    microphone_slider_->setValue(value);
}

void RemoteDeviceAdjustWidget::OnSendButton()
{
    const QString text = QString::fromUtf8(QJsonDocument(settings_).toJson(QJsonDocument::Indented));
    // The messenger is a plain pointer that the page does not delete, so it has to stay valid for
    // as long as it is set here.
    if (messenger_)
        messenger_->SendDeviceInfo(text);
}

void RemoteDeviceAdjustWidget::OnUpdateButton()
{
    const QJsonObject request{{kUserId, user_id_}};
    const QString text = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
    if (!messenger_)
        return;
    // Both requests carry the same text, for id 42 an object whose userid is "42". Lists and held
    // settings stay as they are until SetDeviceInfo accepts a text.
    messenger_->SendGetSystemInfo(text);
    messenger_->SendGetDeviceInfo(text);
}

void RemoteDeviceAdjustWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

}  // namespace velqo
