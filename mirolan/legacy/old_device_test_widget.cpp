/*
 * Builds a fixed-size dialog for trying speaker, camera, microphone and network, and runs it on an
 * AgoraManager of its own. The constructor's order matters: filling needs both the lists and the
 * manager, and restoring the stored choices needs the filled items. Button and list signals go
 * straight to the device manager, while volume and network results come back as bridge events
 * through event(). Closing stores the choices and stops the tests still running.
 */
#include "mirolan/legacy/old_device_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/shadow_window.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/device_config.h"
#include "platform/rtcbridge/agora_manager.h"
#include "platform/rtcbridge/device_manager.h"
#include "platform/rtcbridge/rtcbridge_event.h"
#include "platform/rtcsdk/rtc_engine.h"

#include <glog/logging.h>

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo::old {

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 600;

const char kCaptureKey[] = "capture_name";
const char kInputKey[] = "input_name";
const char kPlayoutKey[] = "playout_name";

std::wstring Wide(const QString& text)
{
    return text.toStdWString();
}

// One key of the device group of "setting.cfg", through the shared store.
bool WriteChoice(const char* key, const std::string& value)
{
    LOG(INFO) << "[AUTH:m][deviceTest:" << key << "]" << value;
    return DeviceConfig().SetValue(key, value);
}

// The last item whose identifier is id; 0 when none is.
int IndexOfId(const QComboBox* list, const std::string& id)
{
    // With identifiers a, b, b a search for b gives 2, as later matches overwrite earlier ones. An
    // empty list gives 0, and setCurrentIndex(0) has no effect on an empty box.
    int found = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toString().toStdString() == id)
            found = i;
    return found;
}

// The identifier is the item's data, not its visible name. Without a current item, as in an empty
// list, currentData() is an invalid QVariant and the result is an empty string.
std::string CurrentId(const QComboBox* list)
{
    return list->currentData().toString().toStdString();
}

}  // namespace

DeviceTestWidget::DeviceTestWidget(QWidget* parent, rtcbridge::RtcBridgeSettings settings)
    : ShadowMoveWidget(parent), settings_(std::move(settings))
{
    // The list signals are connected in here before agora_ exists; until lists_loaded_ is set,
    // their handlers return at once without touching it.
    BuildWindow();
    // Built from settings_, not from the parameter, which the initialiser list has already moved
    // from.
    agora_ = std::make_unique<rtcbridge::AgoraManager>(nullptr, settings_);
    FillLists();
    RestoreChoices();
}

DeviceTestWidget::~DeviceTestWidget()
{
    // The engine goes before the preview it may still draw into.
    agora_.reset();
    delete shadow_window_;
}

QString DeviceTestWidget::SkinPath(const QString& relative) const
{
    return UiDirectoryManager()->GetSkinsDirPath() + relative;
}

// Creates one label, list and button, hands them back through the three out pointers and returns
// their row. The name gives the object names, so "mic" yields "mic_list" and "mic_button". The
// widgets belong to the dialog at once; the row has no parent until BuildWindow adds it to the
// column.
QLayout* DeviceTestWidget::DeviceRow(QLabel** label, const QString& text, QComboBox** list,
                                     QPushButton** button, const QString& name)
{
    *label = new QLabel(text, this);
    (*label)->setFixedSize(80, 22);
    (*label)->setStyleSheet(QStringLiteral("color:#070707;"));
    *list = new QComboBox(this);
    (*list)->setObjectName(name + QStringLiteral("_list"));
    (*list)->setFixedSize(320, 40);
    (*list)->setStyleSheet(
        QSS_COMBOBOX_GREY.arg(SkinPath(QStringLiteral("/default/DeviceTestForm/Triangle.png"))));
    *button = new QPushButton(QStringLiteral("测试"), this);
    (*button)->setObjectName(name + QStringLiteral("_button"));
    (*button)->setFixedSize(80, 40);
    (*button)->setStyleSheet(QSS_PUSHBUTTON_IMAGE_WHITE_TEXT.arg(
        SkinPath(QStringLiteral("/default/DeviceTestForm/TestBtn1.png")),
        SkinPath(QStringLiteral("/default/DeviceTestForm/TestBtn2.png")),
        SkinPath(QStringLiteral("/default/DeviceTestForm/TestBtn1.png"))));
    auto* row = new QHBoxLayout;
    row->addWidget(*label);
    row->addWidget(*list);
    row->addStretch();
    row->addWidget(*button);
    row->setSpacing(0);
    row->setContentsMargins(50, 0, 50, 0);
    return row;
}

// The margins sit on a row around the hint: a style sheet drops a label's
// own contents margins when it is polished.
QLayout* DeviceTestWidget::HintRow(const QString& text, int bottom_margin)
{
    auto* hint = new QLabel(text, this);
    hint->setStyleSheet(QStringLiteral("QLabel {color:green}"));
    auto* row = new QHBoxLayout;
    row->addWidget(hint);
    // The left margin of 130 is the device row's margin of 50 plus its label's width of 80, so the
    // hint starts under the list.
    row->setContentsMargins(130, 10, 0, bottom_margin);
    return row;
}

void DeviceTestWidget::BuildWindow()
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setShadowWidth(1);
    setShadowHeight(1);
    shadow_window_ = new ShadowWindow;
    setDropShadowWindow(shadow_window_);
    shadow_window_->setWidget(this);

    setWindowIcon(QIcon(SkinPath(QStringLiteral("/default/LoginForm/logo.png"))));
    setFixedSize(kWidth, kHeight);
    setFont(FontManager::GetTextFont());

    auto* close_button = new QPushButton(this);
    close_button->setObjectName(QStringLiteral("close_button"));
    close_button->setFixedSize(45, 29);
    close_button->setFocusPolicy(Qt::NoFocus);
    const QString close_image = SkinPath(QStringLiteral("/default/Common/close.png"));
    // The left cuts 0, 45, 90 and 135 are multiples of the button's width of 45, one step per
    // state; pressed and checked share 90. The first arg() fills %1 wherever it occurs, the next
    // ones %2 to %5 in turn.
    close_button->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1) 0 0 0 %2 repeat;border:none;}"
                       "QPushButton::hover{border-image: url(%1) 0 0 0 %3 repeat;}"
                       "QPushButton::pressed{border-image: url(%1) 0 0 0 %4 repeat;}"
                       "QPushButton::checked{border-image: url(%1) 0 0 0 %4 repeat;}"
                       "QPushButton::disabled{border-image: url(%1) 0 0 0 %5 repeat;}")
            .arg(close_image)
            .arg(0)
            .arg(45)
            .arg(90)
            .arg(135));

    QLayout* speaker_row = DeviceRow(&speaker_label_, QStringLiteral("扬声器设备: "), &speaker_list_,
                                     &speaker_button_, QStringLiteral("speaker"));
    QLayout* mic_row = DeviceRow(&mic_label_, QStringLiteral("麦克风设备: "), &mic_list_, &mic_button_,
                                 QStringLiteral("mic"));
    QLayout* camera_row = DeviceRow(&camera_label_, QStringLiteral("摄像头设备: "), &camera_list_,
                                    &camera_button_, QStringLiteral("camera"));

    level_bar_ = new QProgressBar(this);
    level_bar_->setObjectName(QStringLiteral("level_bar"));
    // setValue() ignores values outside this range, so a level above 255 would leave the bar where
    // it was.
    level_bar_->setRange(0, 255);
    level_bar_->setMaximumWidth(320);
    level_bar_->setOrientation(Qt::Horizontal);
    level_bar_->setValue(0);
    level_bar_->setFormat(QString());
    level_bar_->setStyleSheet(
        QStringLiteral(
            "QProgressBar{image:url(%1);border: none;}QProgressBar::chunk{background-image:url(%2);border: "
            "none;}")
            .arg(SkinPath(QStringLiteral("/default/DeviceTestForm/Progress1.png")),
                 SkinPath(QStringLiteral("/default/DeviceTestForm/Progress2.png"))));
    auto* level_row = new QHBoxLayout;
    level_row->addWidget(level_bar_, 0, Qt::AlignLeft);
    level_row->setAlignment(Qt::AlignLeft);
    level_row->setContentsMargins(130, 5, 0, 0);

    preview_ = new QWidget(this);
    preview_->setObjectName(QStringLiteral("camera_preview"));
    preview_->setAttribute(Qt::WA_StyledBackground);
    preview_->setFixedSize(300, 200);
    preview_->setStyleSheet(QStringLiteral("border-image: url(%1);")
                                .arg(SkinPath(QStringLiteral("/default/video/bk_video.png"))));
    auto* preview_row = new QHBoxLayout;
    preview_row->addWidget(preview_, 0, Qt::AlignCenter);

    network_label_ = new QLabel(QStringLiteral("网络测试: "), this);
    network_label_->setFixedSize(80, 22);
    network_label_->setStyleSheet(QStringLiteral("color:#070707;"));
    network_status_ = new QLabel(QStringLiteral("测试当前网络质量"), this);
    network_status_->setObjectName(QStringLiteral("network_status"));
    network_status_->setFixedSize(320, 40);
    network_status_->setAlignment(Qt::AlignCenter);
    network_status_->setStyleSheet(QStringLiteral(
        "QLabel {background: #F5F5F5; color:#666666; border:1px solid #CCCCCC; border-radius:4px}"));
    network_button_ = new QPushButton(QStringLiteral("测试"), this);
    network_button_->setObjectName(QStringLiteral("network_button"));
    network_button_->setFixedSize(80, 40);
    // Copies the look DeviceRow gave the speaker button, so the speaker row must have been built
    // before this.
    network_button_->setStyleSheet(speaker_button_->styleSheet());
    auto* network_row = new QHBoxLayout;
    network_row->addWidget(network_label_);
    network_row->addWidget(network_status_);
    network_row->addStretch();
    network_row->addWidget(network_button_);
    network_row->setContentsMargins(50, 0, 50, 0);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(close_button, 0, Qt::AlignRight | Qt::AlignTop);
    column->addStretch();
    column->addLayout(speaker_row);
    column->addLayout(HintRow(QStringLiteral("请点击测试按钮,如果听到播放的声音则说明扬声器设备正常!"), 0));
    column->addStretch();
    column->addLayout(camera_row);
    column->addLayout(
        HintRow(QStringLiteral("请点击测试按钮,并观察预览图像,如果能看到则说明摄像头设备正常!"), 5));
    column->addLayout(preview_row);
    column->addStretch();
    column->addLayout(mic_row);
    column->addLayout(HintRow(QStringLiteral("请点击测试按钮,对麦克风，如果有波动则说明查麦克风正常!"), 0));
    column->addLayout(level_row);
    column->addStretch();
    column->addLayout(network_row);
    column->addLayout(HintRow(QStringLiteral("请点击测试按钮,测试网络质量!"), 0));
    column->addStretch();

    connect(close_button, &QPushButton::clicked, this, &DeviceTestWidget::CloseWidget);
    connect(speaker_button_, &QPushButton::clicked, this, &DeviceTestWidget::OnAudioTest);
    connect(mic_button_, &QPushButton::clicked, this, &DeviceTestWidget::OnMicTest);
    connect(camera_button_, &QPushButton::clicked, this, &DeviceTestWidget::OnCameraTest);
    connect(network_button_, &QPushButton::clicked, this, &DeviceTestWidget::OnNewWorkTest);
    connect(speaker_list_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceTestWidget::OnAudioCurrentIndexChanged);
    connect(mic_list_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceTestWidget::OnMicCurrentIndexChanged);
    connect(camera_list_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceTestWidget::OnCameraCurrentIndexChanged);
}

void DeviceTestWidget::FillLists()
{
    rtcbridge::DeviceManager* devices = agora_->GetDeviceManager();
    auto fill = [](QComboBox* list, const std::vector<DeviceInfo>& entries) {
        // The name is shown and the identifier travels as item data. Items keep the device
        // manager's order, which matters to OnAudioTest, as it passes a bare index.
        for (const DeviceInfo& entry : entries)
            list->addItem(QString::fromStdWString(entry.name), QString::fromStdWString(entry.id));
    };
    devices->GetCameraDeviceNameList(camera_devices_);
    fill(camera_list_, camera_devices_);
    devices->GetAudioInDeviceNameList(mic_devices_);
    fill(mic_list_, mic_devices_);
    devices->GetPlayoutDeviceNameList(speaker_devices_);
    fill(speaker_list_, speaker_devices_);
    // Set last: adding the first item moves a list from index -1 to 0 and emits
    // currentIndexChanged, which must not count as a choice while the lists are being filled.
    lists_loaded_ = true;
}

// The stored choices are selected first and only then written back, so the
// file never holds a choice the lists did not end on.
void DeviceTestWidget::RestoreChoices()
{
    // Empty when the file cannot be read: every list keeps its first item.
    const std::string stored_mic = DeviceConfig().GetInputName();
    const std::string stored_camera = DeviceConfig().GetCaptureName();
    const std::string stored_speaker = DeviceConfig().GetPlayoutName();
    // The change handlers act from here on: a restored index that differs from the current one
    // also reaches the device manager through them.
    camera_list_->setCurrentIndex(IndexOfId(camera_list_, stored_camera));
    mic_list_->setCurrentIndex(IndexOfId(mic_list_, stored_mic));
    speaker_list_->setCurrentIndex(IndexOfId(speaker_list_, stored_speaker));
    // Read from the lists rather than left to the handlers, because a stored device already at the
    // current index emits no signal and its chosen value would stay empty.
    chosen_camera_ = CurrentId(camera_list_);
    chosen_mic_ = CurrentId(mic_list_);
    chosen_speaker_ = CurrentId(speaker_list_);
    StoreChoices();
}

void DeviceTestWidget::StoreChoices()
{
    WriteChoice(kCaptureKey, chosen_camera_);
    WriteChoice(kInputKey, chosen_mic_);
    WriteChoice(kPlayoutKey, chosen_speaker_);
}

// The index argument is unused; the identifier is read from the list's current item, once as UTF-8
// for storing and once as wide text for the device manager. The microphone and speaker handlers
// work the same way.
void DeviceTestWidget::OnCameraCurrentIndexChanged(int)
{
    if (!lists_loaded_)
        return;
    chosen_camera_ = CurrentId(camera_list_);
    agora_->GetDeviceManager()->SetCameraCurrentDevice(Wide(camera_list_->currentData().toString()));
}

void DeviceTestWidget::OnMicCurrentIndexChanged(int)
{
    if (!lists_loaded_)
        return;
    chosen_mic_ = CurrentId(mic_list_);
    agora_->GetDeviceManager()->SetMicCurrentDevice(Wide(mic_list_->currentData().toString()));
}

void DeviceTestWidget::OnAudioCurrentIndexChanged(int)
{
    if (!lists_loaded_)
        return;
    chosen_speaker_ = CurrentId(speaker_list_);
    agora_->GetDeviceManager()->SetPlayoutCurrentDevice(Wide(speaker_list_->currentData().toString()));
}

void DeviceTestWidget::OnAudioTest()
{
    rtcbridge::DeviceManager* devices = agora_->GetDeviceManager();
    // One call serves for starting and stopping: SaveAndStop makes the same call to end a running
    // test.
    devices->TestingPlayoutDevice(speaker_list_->currentIndex());
    // The text follows the state the device manager reports after the call, so a test that did not
    // start leaves the button on its start text.
    speaker_button_->setText(devices->PlayoutIsTesting() ? QStringLiteral("停止") : QStringLiteral("测试"));
}

void DeviceTestWidget::OnMicTest()
{
    rtcbridge::DeviceManager* devices = agora_->GetDeviceManager();
    devices->TestingAudioInDevice(this);
    const bool testing = devices->MicIsTesting();
    mic_button_->setText(testing ? QStringLiteral("停止") : QStringLiteral("测试"));
    if (!testing)
        level_bar_->setValue(0);
}

void DeviceTestWidget::OnCameraTest()
{
    rtcbridge::DeviceManager* devices = agora_->GetDeviceManager();
    // Taken before the call, so that a change the call makes to the preview's style sheet can be
    // undone once no test runs.
    const QString background = preview_->styleSheet();
    devices->TestingCameraDevice(preview_);
    const bool testing = devices->CameraIsTesting();
    camera_button_->setText(testing ? QStringLiteral("停止") : QStringLiteral("测试"));
    if (!testing)
        preview_->setStyleSheet(background);
}

void DeviceTestWidget::OnNewWorkTest()
{
    network_button_->setText(QStringLiteral("测试"));
    // The disabled button is the mark of a running measurement, here and in SaveAndStop. A second
    // call during one ends here; otherwise the counts would restart and previous_handler_ would
    // name this dialog itself as the handler to restore.
    if (!network_button_->isEnabled())
        return;
    samples_ = 0;
    sample_sum_ = 0;
    network_button_->setEnabled(false);
    network_status_->setText(QStringLiteral("测试中..."));
    // Swapped before the test starts, so that the first quality report already comes to this
    // dialog.
    previous_handler_ = agora_->GetMessageHandler();
    agora_->SetMessageHandler(this);
    agora_->GetRtcEngine()->EnableLastmileTest();
}

// Collects reports until kNetworkSamples have come, then ends the test and shows their mean.
// Integer division drops the fraction: 2, 3, 3, 2 and 4 sum to 14 and give 14 / 5 = 2.
void DeviceTestWidget::OnNetworkQuality(int quality)
{
    sample_sum_ += quality;
    ++samples_;
    // Equality, not >=: a report that still arrives after the fifth makes samples_ 6 and is only
    // logged, without ending the test twice.
    if (samples_ == kNetworkSamples) {
        agora_->GetRtcEngine()->DisableLastmileTest();
        network_status_->setText(rtcbridge::AgoraManager::NetworkQualityToString(sample_sum_ / samples_));
        network_button_->setText(QStringLiteral("测试"));
        network_button_->setEnabled(true);
        agora_->SetMessageHandler(previous_handler_);
    }
    qDebug() << rtcbridge::AgoraManager::NetworkQualityToString(quality);
}

void DeviceTestWidget::SaveAndStop()
{
    StoreChoices();
    rtcbridge::DeviceManager* devices = agora_->GetDeviceManager();
    // The calls below are those the buttons use to start a test, so each is made only while its
    // test is running.
    if (devices->MicIsTesting())
        devices->TestingAudioInDevice(this);
    if (devices->PlayoutIsTesting())
        devices->TestingPlayoutDevice(speaker_list_->currentIndex());
    if (devices->CameraIsTesting())
        devices->TestingCameraDevice(preview_);
    // Closed before the fifth report, the measurement has not yet given the handler back, so that
    // is done here; the next OnNewWorkTest resets the counts.
    if (!network_button_->isEnabled()) {
        agora_->GetRtcEngine()->DisableLastmileTest();
        agora_->SetMessageHandler(previous_handler_);
        // Shown again, the dialog can measure again.
        network_button_->setEnabled(true);
    }
}

// Closing by the button and closing by the window system both come here
// through the close event, so the choices are stored once either way.
void DeviceTestWidget::CloseWidget()
{
    close();
}

bool DeviceTestWidget::event(QEvent* event)
{
    // Events that are not one of these two bridge messages take the default branch. The
    // static_cast is made only after MessageOf() has named the message.
    switch (rtcbridge::RtcBridgeEvent::MessageOf(event)) {
        case rtcbridge::RtcBridgeEvent::kNetworkQuality:
            OnNetworkQuality(static_cast<rtcbridge::RtcBridgeEvent*>(event)->Quality());
            return true;
        case rtcbridge::RtcBridgeEvent::kAudioVolume:
            // A level still on its way when the test stopped leaves the bar at 0.
            if (agora_->GetDeviceManager()->MicIsTesting())
                level_bar_->setValue(static_cast<rtcbridge::RtcBridgeEvent*>(event)->TotalVolume());
            return true;
        default:
            break;
    }
    // For the 620 by 600 dialog the shadow window becomes 630 by 610.
    if (event->type() == QEvent::Show && shadow_window_)
        shadow_window_->resize(width() + 10, height() + 10);
    else if (event->type() == QEvent::Close)
        SaveAndStop();
    return ShadowMoveWidget::event(event);
}

}  // namespace velqo::old
