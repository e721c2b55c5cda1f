/*
 * Runs the microphone page. The top row with the device list and the volume stays visible, while
 * the stack below it shows the test page (index 0) or the trouble page (index 1). LoadDevices
 * fills the list, picks the stored device and hands it to the engine; the engine's volume reports
 * then move the meter until the user answers. Each answer stops the engine test, records the
 * verdict and tells the outside by signals. The flag testing_ follows the last start or stop asked
 * of the engine, so a method that calls AudioTest must keep the two in step.
 */
#include "mirolan/devicetest/microphone_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/utf8_text.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "mirolan/devicetest/device_trouble_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace velqo {

namespace {

const char kLabelStyle[] = "QLabel{color:#5e85c8;}";
const char kStudentLabelStyle[] = "QLabel{color:#746568;}";
// An engine volume outside 0..255 starts the slider here.
constexpr int kFallbackVolume = 120;

QFont PixelFont(int size)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(size);
    return font;
}

QLabel* MakeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(PixelFont(12));
    label->setStyleSheet(QLatin1String(kLabelStyle));
    return label;
}

}  // namespace

// Builds the widgets first, because LoadDevices works on the combo box and the stack. The true
// argument means that no test is started here. Signals that LoadDevices emits during construction
// go out before a caller can connect to this object; EmitMicphoneList can be called later to send
// the list again.
MicrophoneTestWidget::MicrophoneTestWidget(QWidget* parent)
    : QWidget(parent), skins_dir_(UiDirectoryManager()->GetSkinsDirPath())
{
    CreateWidgets();
    LoadDevices(true);
    int volume = 0;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->GetAudioVolume(&volume);
    // The cast folds both range checks into one: -1 becomes a huge unsigned number and 300 is
    // above 255, so both give 120, while 0 and 255 are kept. Without an engine the volume stays 0.
    volume_slider_->setValue(static_cast<unsigned>(volume) > 255 ? kFallbackVolume : volume);
    // Only now, so that the start value does not go back to the engine.
    connect(mute_box_, &QCheckBox::clicked, this, &MicrophoneTestWidget::OnVoiceSwitch);
    // Unlike clicked on the mute box, valueChanged also fires when code moves the slider, which is
    // how SetMicphoneVolume reaches the engine.
    connect(volume_slider_, &QSlider::valueChanged, this, &MicrophoneTestWidget::OnAudioVolumeChanged);
    connect(DeviceTestEngineEvents::GetInstance(), &DeviceTestEngineEvents::SigAudioVolumeIndication, this,
            &MicrophoneTestWidget::OnAudioVolumeIndication);
}

// The relative path must begin with a slash, since it is appended directly to the skins folder.
QString MicrophoneTestWidget::Skin(const char* relative) const
{
    return skins_dir_ + QLatin1String(relative);
}

// The folder needs a slash at both ends: it is joined to the skins folder in front and to the
// picture names behind with nothing added between them.
QString MicrophoneTestWidget::MeterStyle(const char* folder) const
{
    const QString base = skins_dir_ + QLatin1String(folder);
    return FillStyleSheet(
        QStringLiteral(
            "QProgressBar{image:url(%1);border:none;}QProgressBar::chunk{border-image:url(%2);border:none;}"),
        {base + QStringLiteral("audio_display_back.png"), base + QStringLiteral("audio_display_fore.png")});
}

void MicrophoneTestWidget::CreateWidgets()
{
    setFont(PixelFont(12));
    setStyleSheet(QStringLiteral("background-color:white;"));
    stack_ = new QStackedWidget(this);
    // The order of these two calls fixes the page numbers, 0 for the test and 1 for trouble, which
    // the rest of the class uses as plain literals.
    stack_->addWidget(CreateTestPage());
    stack_->addWidget(CreateTroublePage());
    stack_->setCurrentIndex(0);
    stack_->setStyleSheet(QStringLiteral(
        "QStackedWidget {  margin-top:18px;  border:0px solid #dadada;  border-top-width:1px;}"));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The top row sits outside the stack, so another microphone can still be chosen while the
    // trouble page is showing.
    column->addWidget(CreateTopRow());
    column->addWidget(stack_);
    column->addStretch();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 0, 20, 0);
    page->addLayout(column);
    page->addStretch();
    page->setAlignment(Qt::AlignHCenter);
}

// The question, the level meter, the answers.
QFrame* MicrophoneTestWidget::CreateTestPage()
{
    test_page_ = new QFrame(this);
    prompt_label_ = MakeLabel(QStringLiteral("对着麦克风说话10秒,能否听到声音"), test_page_);
    prompt_label_->setAlignment(Qt::AlignCenter);

    meter_ = new QProgressBar(test_page_);
    // This is the scale on which OnAudioVolumeIndication passes on the engine's total volume,
    // without conversion.
    meter_->setRange(0, 255);
    meter_->setOrientation(Qt::Vertical);
    meter_->setValue(0);
    meter_->setFormat(QString());
    meter_->setTextVisible(false);
    meter_->setMaximumSize(191, 72);
    meter_->setStyleSheet(MeterStyle("/default/DeviceTestForm/"));
    auto* meter_row = new QHBoxLayout;
    meter_row->addWidget(meter_, 0, Qt::AlignCenter);

    yes_button_ = MakeDeviceButton(QStringLiteral("能"), test_page_);
    no_button_ = MakeDeviceButton(QStringLiteral("不能"), test_page_);
    connect(yes_button_, &QPushButton::clicked, this, &MicrophoneTestWidget::OnAudioEnable);
    connect(no_button_, &QPushButton::clicked, this, &MicrophoneTestWidget::OnAudioDisEnable);

    auto* column = new QVBoxLayout(test_page_);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(30);
    column->addWidget(prompt_label_);
    column->addLayout(meter_row);
    column->addLayout(MakeButtonRow(yes_button_, no_button_));
    column->addStretch();
    return test_page_;
}

// The shared builder makes the frame and hands back its parts. They are kept in members because
// SetStudentStyle restyles them later; the frame is parented to this widget until the stack takes
// it.
QFrame* MicrophoneTestWidget::CreateTroublePage()
{
    const DeviceTroublePage parts = BuildDeviceTroublePage(
        skins_dir_, QStringLiteral("您的话筒有异常，可能是"), QStringLiteral("麦克风"), nullptr, true, this);
    trouble_page_ = parts.frame;
    trouble_title_ = parts.title;
    // Copies as many labels as the builder's array holds, so that array must not outgrow the four
    // places of hints_.
    std::copy(std::begin(parts.hints), std::end(parts.hints), std::begin(hints_));
    recheck_button_ = parts.recheck;
    next_button_ = parts.next;
    connect(recheck_button_, &QPushButton::clicked, this, &MicrophoneTestWidget::OnRecheck);
    connect(next_button_, &QPushButton::clicked, this, &MicrophoneTestWidget::OnNextcheck);
    return trouble_page_;
}

// The microphone list, a thin line, the volume with its mute box.
QWidget* MicrophoneTestWidget::CreateTopRow()
{
    auto* top = new QWidget(this);
    auto* device_frame = new QFrame(top);
    device_label_ = MakeLabel(QStringLiteral("请选择麦克风设备"), device_frame);
    device_combo_ = new QComboBox(device_frame);
    device_combo_->setFont(PixelFont(12));
    device_combo_->setView(new QListView(device_combo_));
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_BLUE, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    auto* device_column = new QVBoxLayout(device_frame);
    device_column->setContentsMargins(0, 0, 0, 0);
    device_column->setSpacing(8);
    device_column->addWidget(device_label_);
    device_column->addWidget(device_combo_);

    auto* volume_frame = new QFrame(top);
    volume_label_ = MakeLabel(QStringLiteral("请调整音量大小"), volume_frame);
    mute_box_ = new QCheckBox(volume_frame);
    mute_box_->setFixedSize(18, 15);
    mute_box_->setChecked(false);
    mute_box_->setStyleSheet(
        FillStyleSheet(QSS_CHECKBOX_RED_HOVER, {18, 15, Skin("/default/DeviceTestForm/voice_pic1.png"),
                                                Skin("/default/DeviceTestForm/voice_pic2.png")}));
    volume_slider_ = new QSlider(Qt::Horizontal, volume_frame);
    volume_slider_->setFixedSize(130, 15);
    // The slider uses the engine's own 0..255 scale, so its value goes to SetAudioVolume
    // unchanged; only SetMicphoneVolume deals in percent.
    volume_slider_->setRange(0, 255);
    volume_slider_->setStyleSheet(FillStyleSheet(QSS_SLIDER_BLUE, {4, 2}));
    auto* volume_row = new QHBoxLayout;
    volume_row->setContentsMargins(0, 0, 0, 0);
    volume_row->setSpacing(8);
    volume_row->addWidget(mute_box_);
    volume_row->addWidget(volume_slider_);
    volume_row->addStretch();
    auto* volume_column = new QVBoxLayout(volume_frame);
    volume_column->setContentsMargins(0, 0, 0, 0);
    volume_column->setSpacing(8);
    volume_column->addWidget(volume_label_, 0, Qt::AlignTop);
    volume_column->addLayout(volume_row);

    auto* separator = new QLabel(top);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("background-color:#e7e7e7;"));
    auto* row = new QHBoxLayout(top);
    row->setSpacing(30);
    row->setContentsMargins(40, 18, 0, 0);
    row->addWidget(device_frame, 1);
    row->addWidget(separator);
    row->addWidget(volume_frame);
    return top;
}

// Does nothing when there is no engine. It leaves testing_ alone, so each caller sets the flag
// itself.
void MicrophoneTestWidget::AudioTest(bool start)
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->AudioTest(start);
}

// Rereads the microphones and selects one: the stored device if it is still present, otherwise the
// first. With keepTestState true a running test is neither stopped nor restarted, and testing_
// keeps its value. An empty list overrides that: the trouble page is shown and the test is stopped
// in either case.
void MicrophoneTestWidget::LoadDevices(bool keepTestState)
{
    // Refilling the combo box changes its current index. With the slot still connected, adding the
    // first item would store that device as the chosen one before the stored name is read below,
    // and would start a test. Disconnecting also keeps the connect at the end from adding a second
    // connection on every reload. On the first call there is nothing to disconnect, which is
    // harmless.
    disconnect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &MicrophoneTestWidget::OnAudioCurrentIndexChanged);
    device_combo_->clear();
    devices_.clear();
    AvCallEngine* engine = GetDeviceTestEngine();
    if (engine)
        engine->GetAudioDeviceInfo(devices_);
    // Sent before a page is chosen. For an empty list this also reports the failed test, so the
    // branch below only has to switch the page and stop the engine.
    EmitMicphoneList();

    if (!devices_.empty()) {
        // The name is what the user sees; the id travels as item data, and lookups, the
        // configuration and the engine all work with the id.
        for (const auto& [id, name] : devices_)
            device_combo_->addItem(QString::fromStdWString(name), QString::fromStdWString(id));
        stack_->setCurrentIndex(0);
        const QString stored = QString::fromStdString(DeviceConfig().GetInputName());
        const int found =
            device_combo_->findData(stored, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // When the stored device is gone, findData gives -1 and the first entry is taken. The
        // lines below then write that entry's id to the configuration, replacing the old choice.
        device_combo_->setCurrentIndex(found >= 0 ? found : 0);
        const std::string id = device_combo_->currentData().toString().toStdString();
        DeviceConfig().SetInputName(id);
        if (engine)
            engine->SetAudioDevice(s2ws(id));
        // Stops the test, sets the device and starts again, so that the new run begins with the
        // selected microphone already in place.
        if (!keepTestState) {
            AudioTest(false);
            if ((engine = GetDeviceTestEngine()))
                engine->SetAudioDevice(s2ws(id));
            AudioTest(true);
            testing_ = true;
        }
    } else {
        stack_->setCurrentIndex(1);
        AudioTest(false);
        testing_ = false;
    }
    // Reached from both branches, so the slot is connected again after an empty list too.
    connect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MicrophoneTestWidget::OnAudioCurrentIndexChanged);
}

// Sends the current list without asking the engine for a new one. An empty list also counts as a
// failed test: test_ok_ is cleared before SigTestResult goes out. With devices present the verdict
// is left as it was.
void MicrophoneTestWidget::EmitMicphoneList()
{
    const QString list = DeviceListText(devices_);
    qDebug().noquote() << "micro-phone device:" << list;
    emit SigMicphoneList(list);
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

// Starts or stops the test for a caller outside. The engine is asked only when the state changes,
// so a second EnableTest(true) does not restart a running test. With devices present the test page
// comes back even if the trouble page was showing; with none the trouble page is shown whatever
// was asked.
void MicrophoneTestWidget::EnableTest(bool enable)
{
    if (devices_.empty()) {
        stack_->setCurrentIndex(1);
        AudioTest(false);
        testing_ = false;
        return;
    }
    stack_->setCurrentIndex(0);
    if (enable != testing_)
        AudioTest(enable);
    testing_ = enable;
}

// Looks for the exact id, case included, not for the displayed name, and returns false when the
// list does not hold it.
bool MicrophoneTestWidget::SelectMicphone(const QString& id)
{
    stack_->setCurrentIndex(0);
    const int index = device_combo_->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    // If this changes the index, OnAudioCurrentIndexChanged runs at once, switches the engine and
    // starts a test. Choosing the device that is already current changes no index, so then only
    // the id is stored.
    device_combo_->setCurrentIndex(index);
    DeviceConfig().SetInputName(id.toStdString());
    return true;
}

// Maps 0..100 percent to the slider and cuts off the fraction: 50 gives 127.5 and so 127, 100
// gives 255. Larger values are refused with nothing changed. The engine and the mute box follow
// through OnAudioVolumeChanged, so 0 percent also mutes if the slider was above 0.
bool MicrophoneTestWidget::SetMicphoneVolume(uint percent)
{
    if (volume_slider_->maximum() < 1 || percent > 100)
        return false;
    volume_slider_->setValue(int(float(percent) / 100 * float(volume_slider_->maximum())));
    return true;
}

// Moves the test to the newly chosen microphone: stop, switch, start. The index is not needed, as
// the id is read from the current item. An id that devices_ does not hold changes neither the
// engine's device nor the stored one.
void MicrophoneTestWidget::OnAudioCurrentIndexChanged(int /*index*/)
{
    AudioTest(false);
    const QString id = device_combo_->currentData().toString();
    const std::wstring wide = s2ws(id.toStdString());
    if (devices_.count(wide) != 0) {
        if (AvCallEngine* engine = GetDeviceTestEngine())
            engine->SetAudioDevice(wide);
        DeviceConfig().SetInputName(id.toStdString());
    }
    stack_->setCurrentIndex(0);
    AudioTest(true);
    testing_ = true;
}

// The user heard the sound. The flags are set before the signals, so a slot that asks IsTestOk or
// IsTesting gets the new answer. Receivers are told to move on first, then to drop the warning,
// and get the verdict last.
void MicrophoneTestWidget::OnAudioEnable()
{
    AudioTest(false);
    testing_ = false;
    test_ok_ = true;
    emit SigNextCheck();
    emit SigWarn(false);
    emit SigTestResult(true, QString());
}

// The user heard nothing: the test stops and the trouble page with its hints replaces the
// question. The page does not move on by itself; that is left to the buttons there.
void MicrophoneTestWidget::OnAudioDisEnable()
{
    AudioTest(false);
    stack_->setCurrentIndex(1);
    testing_ = false;
    test_ok_ = false;
    emit SigWarn(true);
    emit SigTestResult(false, QString());
}

// Leaves test_ok_ untouched and sends no SigTestResult, so moving on from the trouble page does
// not alter the verdict.
void MicrophoneTestWidget::OnNextcheck()
{
    AudioTest(false);
    testing_ = false;
    emit SigNextCheck();
}

void MicrophoneTestWidget::OnRecheck()
{
    // Goes out before devices_ is examined. A directly connected slot that calls LoadDevices
    // therefore decides whether the test restarts below or the trouble page stays. This method
    // does not reread the devices itself.
    emit SigReCheck();
    if (devices_.empty()) {
        stack_->setCurrentIndex(1);
        return;
    }
    AudioTest(true);
    testing_ = true;
    stack_->setCurrentIndex(0);
    emit SigWarn(false);
}

// QProgressBar ignores a value outside its range, so a total of 300 would leave the meter where it
// stood.
void MicrophoneTestWidget::OnAudioVolumeIndication(uint /*uid*/, uint /*volume*/, int totalVolume)
{
    meter_->setValue(totalVolume);
}

// Sends the volume and keeps the mute box in line with it. EnableAudio is called only when the
// muted state changes: 5 to 0 switches the microphone off, 0 to 5 switches it on, and 5 to 9 only
// sets the volume. Moving the slider above 0 also lifts a mute that the user set by clicking the
// box.
void MicrophoneTestWidget::OnAudioVolumeChanged(int value)
{
    AvCallEngine* engine = GetDeviceTestEngine();
    if (engine)
        engine->SetAudioVolume(value);
    // Must be read before setChecked below, which overwrites the old state.
    const bool was_muted = mute_box_->isChecked();
    if (value <= 0) {
        // setChecked does not emit clicked, so OnVoiceSwitch does not run and the engine has to be
        // told here.
        mute_box_->setChecked(true);
        if (!was_muted && (engine = GetDeviceTestEngine()))
            engine->EnableAudio(false);
    } else {
        mute_box_->setChecked(false);
        if (was_muted && (engine = GetDeviceTestEngine()))
            engine->EnableAudio(true);
    }
}

// By the time clicked arrives the box already shows its new state. The slider keeps its position,
// so the chosen volume survives a mute.
void MicrophoneTestWidget::OnVoiceSwitch()
{
    // Checked means the microphone is switched off.
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->EnableAudio(!mute_box_->isChecked());
}

// Recolours the finished widgets in place for the student look; layout, connections and test state
// stay as they are. The constructor always builds the teacher look first, and there is no method
// that turns back.
void MicrophoneTestWidget::SetStudentStyle()
{
    trouble_title_->setStyleSheet(QStringLiteral("color:#746568;"));
    for (QLabel* hint : hints_)
        hint->setStyleSheet(QStringLiteral("color:#746568;"));
    hints_[0]->setText(FirstTroubleHint(QStringLiteral("麦克风")));
    for (QLabel* label : {prompt_label_, device_label_, volume_label_})
        label->setStyleSheet(QLatin1String(kStudentLabelStyle));
    for (QPushButton* button : {recheck_button_, next_button_, yes_button_, no_button_})
        button->setStyleSheet(QLatin1String(kStudentDeviceButtonStyle));
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_RED, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    meter_->setStyleSheet(MeterStyle("/default/DeviceTestForm/stu/"));
    mute_box_->setStyleSheet(
        FillStyleSheet(QSS_CHECKBOX_RED_HOVER, {18, 15, Skin("/default/DeviceTestForm/stu/voice_pic1.png"),
                                                Skin("/default/DeviceTestForm/stu/voice_pic2.png")}));
    volume_slider_->setStyleSheet(FillStyleSheet(QSS_SLIDER_RED, {4, 2}));
}

}  // namespace velqo
