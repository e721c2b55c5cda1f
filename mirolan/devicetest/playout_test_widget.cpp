/*
 * Runs the speaker test with two players of one file: the engine plays the guide music aloud,
 * while a muted clip player supplies position, duration and end for the progress bar. Starting and
 * stopping have to reach both, or the bar and the sound drift apart. PrepareTest reloads speakers
 * and volume and shows the test view; the answers then report success or switch to the trouble
 * prompt, which leads back to the test or onwards. The engine is fetched where it is needed and
 * checked for null, so the page also comes up without one.
 */
#include "mirolan/devicetest/playout_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/utf8_text.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/audio_test_prompt_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"
#include "mediacall/clip_player.h"
#include "mediacall/library/call_engine_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace velqo {

namespace {

const char kLabelStyle[] = "color:#5e85c8;";
const char kStudentLabelStyle[] = "color:#746568";
const char kStudentAnswerStyle[] =
    "QPushButton{font-family:'Microsoft YaHei';font-size:12px;color:#ffffff;background-color: "
    "#e94f63;border-radius: 4px;}QPushButton:hover{background-color:#ed7278;}QPushButton:pressed{"
    "background-color:#bd3748;}";
const char kStudentProgressStyle[] =
    "QProgressBar {border-radius: 4px;background: #E1E1E1;}QProgressBar::sub-page:horizontal{background:"
    "#e46273;height: 4px; border-radius: 4px;}QProgressBar::add-page:horizontal{background: #E1E1E1;height: "
    "4px;border-radius: 4px;}QProgressBar::chunk:horizontal{ background: qlineargradient(x1: 0, y1: 0.5, "
    "x2: 1, y2: 0.5, stop: 0 #e46273, stop: 1 #e46273);border-radius:4px; border:1px solid #e46273; "
    "background:#e46273; }";

// Gives the label the default blue; SetStudentStyle later replaces the style sheet of the labels
// that are kept in members.
QLabel* MakeLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QLatin1String(kLabelStyle));
    return label;
}

// A separator is an empty label with a grey background: 1 x 50 gives the upright line between
// speaker and volume, 500 x 1 the line under both.
QLabel* MakeLine(int width, int height, QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFixedSize(width, height);
    line->setStyleSheet(QStringLiteral("background-color:#e7e7e7;"));
    return line;
}

}  // namespace

// The order matters: CreateWidgets puts the prompt into the stack and hooks handlers to the
// player, so both must exist by then, and PrepareTest fills the widgets it made. Signals sent
// during this first PrepareTest reach no outside receiver, since nobody can have connected to the
// page yet.
PlayoutTestWidget::PlayoutTestWidget(QWidget* parent)
    : QWidget(parent), skins_dir_(UiDirectoryManager()->GetSkinsDirPath())
{
    trouble_prompt_ = new AudioTestPromptWidget;
    clock_player_ = CallEngineLibrary::CreateClipPlayer();
    // The engine makes the audible sound; at any other volume the music would be heard twice.
    clock_player_->SetVolume(0);
    CreateWidgets();
    PrepareTest();
}

// The page does not own the engine, so the engine's test must be ended here or the music could go
// on after the page is gone.
PlayoutTestWidget::~PlayoutTestWidget()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(nullptr);
    clock_player_->Stop();
}

// Joins the two parts as they are, so the relative path has to begin with a slash.
QString PlayoutTestWidget::Skin(const char* relative) const
{
    return skins_dir_ + QLatin1String(relative);
}

// The engine and the clip player both take their file from here; with different files the bar
// would no longer match the music.
QString PlayoutTestWidget::GetGuideWavPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/audio/guide.wav");
}

void PlayoutTestWidget::CreateWidgets()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(CreateDeviceBlock());
    switch_layout_ = new QStackedLayout;
    switch_layout_->addWidget(CreateTestView());
    // The prompt was created without a parent; it gets this page as parent, and so its owner, when
    // the stack is added to the page's layout below.
    switch_layout_->addWidget(trouble_prompt_);
    switch_layout_->setCurrentWidget(test_view_);
    page->addLayout(switch_layout_);
    page->addStretch();
    setStyleSheet(QStringLiteral("background-color:white;"));

    connect(play_box_, &QCheckBox::clicked, this, &PlayoutTestWidget::OnPlayAudio);
    connect(answer_box_, &QDialogButtonBox::clicked, this, &PlayoutTestWidget::OnButtonClicked);
    connect(trouble_prompt_, &AudioTestPromptWidget::sigAudioTest, this,
            &PlayoutTestWidget::ShowAudioTestFrom);
    // Signal to signal: going on from the trouble prompt looks to the receiver like a good answer,
    // but test_ok_ is not touched and stays false after "不能".
    connect(trouble_prompt_, &AudioTestPromptWidget::sigNextTest, this,
            &PlayoutTestWidget::sigButtonClickedOk);
    connect(mute_box_, &QCheckBox::clicked, this, &PlayoutTestWidget::OnVoiceSwitch);
    connect(volume_slider_, &QSlider::valueChanged, this, &PlayoutTestWidget::OnVoiceChanged);
    // The handlers hold a bare this. The player is a member of the page, so it is destroyed
    // together with it.
    clock_player_->SetHandlers({[this](qint64 position) { OnSetPosition(position); },
                                [this](qint64 duration) { OnSetDuration(duration); },
                                [this] { OnClipEnded(); }});
}

// The speaker list beside the volume, a line under both.
QWidget* PlayoutTestWidget::CreateDeviceBlock()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(12);
    auto* block = new QWidget(this);

    device_label_ = MakeLabel(QStringLiteral("请选择音频设备"), font, block);
    device_combo_ = new QComboBox(block);
    device_combo_->setFont(font);
    device_combo_->setFixedSize(205, 30);
    device_combo_->setView(new QListView(device_combo_));
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_BLUE, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    auto* device_column = new QVBoxLayout;
    device_column->addWidget(device_label_, 0, Qt::AlignTop);
    device_column->addWidget(device_combo_);

    volume_label_ = MakeLabel(QStringLiteral("请调整音量大小"), font, block);
    mute_box_ = new QCheckBox(block);
    mute_box_->setFixedSize(18, 15);
    mute_box_->setStyleSheet(
        FillStyleSheet(QSS_CHECKBOX_RED_HOVER, {18, 15, Skin("/default/DeviceTestForm/voice_pic1.png"),
                                                Skin("/default/DeviceTestForm/voice_pic2.png")}));
    volume_slider_ = new QSlider(Qt::Horizontal, block);
    // Slider positions go to the engine and come from it unscaled, so this range is in the
    // engine's volume units. SetPlayoutVolume derives its percentage from the maximum set here.
    volume_slider_->setRange(0, 255);
    volume_slider_->setFixedSize(136, 15);
    volume_slider_->setStyleSheet(FillStyleSheet(QSS_SLIDER_BLUE, {4, 2}));
    auto* volume_row = new QHBoxLayout;
    volume_row->addWidget(mute_box_);
    volume_row->addWidget(volume_slider_);
    volume_row->addSpacing(8);
    auto* volume_column = new QVBoxLayout;
    volume_column->addWidget(volume_label_, 0, Qt::AlignTop);
    volume_column->addLayout(volume_row);

    auto* row = new QHBoxLayout;
    row->addLayout(device_column);
    row->addWidget(MakeLine(1, 50, block));
    row->addLayout(volume_column);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 0);
    column->addLayout(row);
    column->addSpacing(18);
    column->addWidget(MakeLine(500, 1, block), 0, Qt::AlignHCenter);
    return block;
}

// The question, play with the progress of the music, the two answers.
QWidget* PlayoutTestWidget::CreateTestView()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(12);
    test_view_ = new QWidget(this);
    question_label_ = MakeLabel(QStringLiteral("点击播放按钮，能否听见清晰无杂音的音乐声"), font, test_view_);
    question_label_->setAlignment(Qt::AlignCenter);

    play_box_ = new QCheckBox(test_view_);
    play_box_->setFixedSize(35, 35);
    play_box_->setStyleSheet(FillStyleSheet(
        QSS_CHECKBOX_STATES,
        {35, 35, Skin("/default/DeviceTestForm/play_normal.png"),
         Skin("/default/DeviceTestForm/play_hover.png"), Skin("/default/DeviceTestForm/pause_pressed.png"),
         Skin("/default/DeviceTestForm/pause_normal.png"), Skin("/default/DeviceTestForm/pause_hover.png"),
         Skin("/default/DeviceTestForm/pause_pressed.png")}));
    progress_bar_ = new QProgressBar(test_view_);
    progress_bar_->setFixedSize(228, 8);
    // Until OnSetDuration sets the length of the clip, the bar has Qt's default range of 0 to 100.
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    progress_bar_->setStyleSheet(QSS_PROGRESSBAR_BLUE);
    auto* play_row = new QHBoxLayout;
    play_row->setContentsMargins(36, 36, 36, 36);
    play_row->addStretch();
    play_row->addWidget(play_box_);
    play_row->addSpacing(10);
    play_row->addWidget(progress_bar_);
    play_row->addStretch();

    answer_box_ = new QDialogButtonBox(test_view_);
    answer_box_->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Ignore |
                                    QDialogButtonBox::Cancel);
    answer_box_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("能"));
    answer_box_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("不能"));
    // Only the two real answers are dressed as buttons; the button between them is handled
    // separately below.
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        answer_box_->button(which)->setFixedSize(100, 32);
        answer_box_->button(which)->setStyleSheet(QSS_PUSHBUTTON_BLUE);
        // Some desktop styles put a picture on standard buttons; these show text only.
        answer_box_->button(which)->setIcon(QIcon());
    }
    // Ignore only keeps the answers 10 px apart.
    QPushButton* spacer = answer_box_->button(QDialogButtonBox::Ignore);
    spacer->setStyleSheet(QStringLiteral("border:none;"));
    spacer->setFixedWidth(10);
    spacer->setText(QString());

    test_layout_ = new QVBoxLayout(test_view_);
    test_layout_->addWidget(question_label_);
    test_layout_->addLayout(play_row);
    test_layout_->addWidget(answer_box_, 0, Qt::AlignHCenter);
    test_layout_->addSpacing(20);
    return test_view_;
}

// Rebuilds the list from the engine and restores the stored speaker. Each entry shows the device
// name and carries the device id as its data; despite the name SetPlayoutName, it is this id that
// is stored and looked up.
void PlayoutTestWidget::LoadDevices()
{
    // Clearing and filling the combo box changes its current index. With the slot still connected,
    // the first entry added would be stored as the user's choice before the stored one is looked
    // up.
    disconnect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &PlayoutTestWidget::OnAudioCurrentIndexChanged);
    device_combo_->clear();
    devices_.clear();
    if (AvCallEngine* engine = GetDeviceTestEngine()) {
        engine->GetPlayoutDeviceInfo(devices_);
        EmitPlayoutList();
    }
    for (const auto& [id, name] : devices_)
        device_combo_->addItem(QString::fromStdWString(name), QString::fromStdWString(id));

    const int stored = device_combo_->findData(QString::fromStdString(DeviceConfig().GetPlayoutName()),
                                               Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Example: the stored id belongs to a headset that is no longer listed, so findData gives -1,
    // the first speaker is chosen and its id replaces the stored one.
    if (stored >= 0) {
        device_combo_->setCurrentIndex(stored);
    } else {
        device_combo_->setCurrentIndex(0);
        // Also with no speaker: the stored choice is then cleared.
        DeviceConfig().SetPlayoutName(device_combo_->currentData().toString().toStdString());
    }
    // The slot is still disconnected here, so current_device_ has to be updated by hand.
    current_device_ = device_combo_->currentData().toString().toStdString();
    connect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlayoutTestWidget::OnAudioCurrentIndexChanged);
}

void PlayoutTestWidget::PrepareTest()
{
    LoadDevices();
    int volume = 0;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->GetPlayoutVolume(&volume);
    // If this changes the slider, OnVoiceChanged runs at once: it fills volume_, sends the same
    // value back to the engine and sets the mute box. Without an engine the value is 0.
    volume_slider_->setValue(volume);
    switch_layout_->setCurrentWidget(test_view_);
    SetGuideMedia();
    ResetPlayback();
}

void PlayoutTestWidget::SetGuideMedia()
{
    clock_player_->SetClip(QUrl::fromLocalFile(GetGuideWavPath()));
}

// Unchecking the play box in code does not emit clicked, so OnPlayAudio is not run and cannot
// start the music again while it is being stopped.
void PlayoutTestWidget::ResetPlayback()
{
    progress_bar_->setValue(0);
    play_box_->setChecked(false);
    clock_player_->Stop();
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(nullptr);
}

void PlayoutTestWidget::StartPlay()
{
    // setChecked alone emits toggled but not clicked, and OnPlayAudio listens to clicked, so the
    // signal is sent by hand. Its false has no effect, as OnPlayAudio ignores the argument.
    play_box_->setChecked(true);
    emit play_box_->clicked(false);
}

// Stops both players but leaves the play box and the progress bar as they are; ResetPlayback also
// resets those.
void PlayoutTestWidget::StopTest()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(nullptr);
    clock_player_->Stop();
}

// Reads devices_ and not the combo box, so LoadDevices can call it before the entries are added.
// An empty list also counts as a failed test and is reported as one, without waiting for an
// answer.
void PlayoutTestWidget::EmitPlayoutList()
{
    const QString list = DeviceListText(devices_);
    qDebug().noquote() << "play-out device:" << list;
    emit SigPlayoutList(list);
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

// Returns false and changes nothing when the id is not in the list. The comparison is exact,
// including case.
bool PlayoutTestWidget::SelectPlayoutDevice(const QString& id)
{
    const int index = device_combo_->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    device_combo_->setCurrentIndex(index);
    // When the speaker is already the current one, the index does not change and
    // OnAudioCurrentIndexChanged does not run, so the choice is stored here as well.
    DeviceConfig().SetPlayoutName(id.toStdString());
    return true;
}

bool PlayoutTestWidget::SetPlayoutVolume(int percent)
{
    if (volume_slider_->maximum() < 1)
        return false;
    // The fraction is cut off: 50 percent of 255 is 127.5 and sets 127. The slider itself limits
    // values outside its range, so 120 percent sets 255.
    volume_slider_->setValue(int(float(percent) / 100 * float(volume_slider_->maximum())));
    return true;
}

// Runs for a choice by the user and for one made through SelectPlayoutDevice, but not while
// LoadDevices fills the list. The id is kept as UTF-8 and widened only for the engine.
void PlayoutTestWidget::OnAudioCurrentIndexChanged(int /*index*/)
{
    current_device_ = device_combo_->currentData().toString().toStdString();
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetPlayoutDevice(s2ws(current_device_));
    DeviceConfig().SetPlayoutName(current_device_);
}

// The state of the clip player decides, not the check mark, so a press starts the test when
// stopped and ends it when playing. This is also why StartPlay may pass any argument.
void PlayoutTestWidget::OnPlayAudio(bool /*check*/)
{
    AvCallEngine* engine = GetDeviceTestEngine();
    switch (clock_player_->GetState()) {
        case ClipPlayer::State::kStopped:
            if (engine)
                engine->PlayoutTest(GetGuideWavPath().toUtf8().constData());
            clock_player_->Play();
            break;
        case ClipPlayer::State::kPlaying:
            if (engine)
                engine->PlayoutTest(nullptr);
            clock_player_->Stop();
            break;
        case ClipPlayer::State::kPaused:
            clock_player_->Play();
            break;
    }
}

// The Ignore button matches neither branch, so a click on the gap between the answers does
// nothing. In both branches test_ok_ is set and the music stopped before the first signal, so a
// receiver that turns the page or asks IsTestOk finds the new state.
void PlayoutTestWidget::OnButtonClicked(QAbstractButton* button)
{
    const QDialogButtonBox::StandardButton which = answer_box_->standardButton(button);
    if (which == QDialogButtonBox::Ok) {
        test_ok_ = true;
        ResetPlayback();
        emit sigButtonClickedOk();
        emit SigWarn(false);
        emit SigTestResult(true, QString());
    } else if (which == QDialogButtonBox::Cancel) {
        test_ok_ = false;
        ResetPlayback();
        ShowPromptMessage();
        emit SigWarn(true);
        emit SigTestResult(false, QString());
    }
}

// Leaves volume_ and the slider alone, so the old volume can come back: with the slider at 120,
// ticking sends 0 and unticking sends 120.
void PlayoutTestWidget::OnVoiceSwitch(bool check)
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetPlayoutVolume(check ? 0 : volume_);
}

void PlayoutTestWidget::OnVoiceChanged(int vaule)
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetPlayoutVolume(vaule);
    volume_ = vaule;
    // Dragging the slider to 0 ticks the mute box and any higher value unticks it. setChecked does
    // not emit clicked, so OnVoiceSwitch does not run and override the volume just sent.
    mute_box_->setChecked(vaule <= 0);
}

void PlayoutTestWidget::OnPositionChanged(qlonglong /*vaule*/) {}

void PlayoutTestWidget::OnSetPosition(qlonglong pos)
{
    // Position and duration use the same unit, so no scaling is needed: with a duration of 30000,
    // position 15000 fills half the bar. QProgressBar ignores a value outside its range.
    progress_bar_->setValue(int(pos));
}

void PlayoutTestWidget::OnSetDuration(qlonglong duration)
{
    progress_bar_->setRange(0, int(duration));
}

// Called by the clip player, whose end stands for the end of the audible music. It gives no
// verdict: test_ok_ changes only through an answer or an empty device list.
void PlayoutTestWidget::OnClipEnded()
{
    AvCallEngine* engine = GetDeviceTestEngine();
    if (engine)
        engine->PlayoutTest(nullptr);
    // The last notes still sound from the engine's side before the page resets.
    QThread::msleep(static_cast<unsigned long>(end_pause_ms_));
    progress_bar_->setValue(0);
    play_box_->setChecked(false);
    clock_player_->Stop();
    // The engine is looked up again, so the pointer from before the pause is not relied on.
    if ((engine = GetDeviceTestEngine()))
        engine->PlayoutTest(nullptr);
}

void PlayoutTestWidget::ShowPromptMessage()
{
    switch_layout_->setCurrentWidget(trouble_prompt_);
}

// The way back from the trouble prompt. SigWarn(false) takes back the warning raised by "不能";
// test_ok_ stays false until the question is answered again.
void PlayoutTestWidget::ShowAudioTestFrom()
{
    emit SigReCheck();
    switch_layout_->setCurrentWidget(test_view_);
    emit SigWarn(false);
}

// Replaces style sheets only, so sizes, texts and connections stay. The sizes given to the sheets
// repeat the fixed sizes set at creation and must be changed together with them. Nothing here
// restores the blue look.
void PlayoutTestWidget::SetStudentStyle()
{
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_RED, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    progress_bar_->setStyleSheet(QLatin1String(kStudentProgressStyle));
    mute_box_->setStyleSheet(
        FillStyleSheet(QSS_CHECKBOX_RED_HOVER, {18, 15, Skin("/default/DeviceTestForm/stu/voice_pic1.png"),
                                                Skin("/default/DeviceTestForm/stu/voice_pic2.png")}));
    volume_slider_->setStyleSheet(FillStyleSheet(QSS_SLIDER_RED, {4, 2}));
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
        answer_box_->button(which)->setStyleSheet(QLatin1String(kStudentAnswerStyle));
    play_box_->setStyleSheet(
        FillStyleSheet(QSS_CHECKBOX_STATES, {35, 35, Skin("/default/DeviceTestForm/stu/play_normal.png"),
                                             Skin("/default/DeviceTestForm/stu/play_hover.png"),
                                             Skin("/default/DeviceTestForm/stu/pause_pressed.png"),
                                             Skin("/default/DeviceTestForm/stu/pause_normal.png"),
                                             Skin("/default/DeviceTestForm/stu/pause_hover.png"),
                                             Skin("/default/DeviceTestForm/stu/pause_pressed.png")}));
    for (QLabel* label : {device_label_, volume_label_, question_label_})
        label->setStyleSheet(QLatin1String(kStudentLabelStyle));
    trouble_prompt_->SetStudentStyle();
}

}  // namespace velqo
