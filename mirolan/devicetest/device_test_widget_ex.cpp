/*
 * Runs the device-test wizard: a frameless window with a title bar, six navigation buttons and a
 * stack of pages below them. InitializeWindow builds the frame and ConnectTestWidgets joins the
 * pages' signals to it. From then on button clicks and the pages' next signals meet in OnTurnPage,
 * which stops the running tests before it shows and starts the next page. Prompts and error sounds
 * share one clip player, so a new one cuts off the last. On closing, the speaker, microphone and
 * camera verdicts are stored as JSON through DeviceConfig.
 */
#include "mirolan/devicetest/device_test_widget_ex.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/shadow_window.h"
#include "libbedrock/modal_hook.h"
#include "mirolan/devicetest/camera_test_widget.h"
#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/inkboard_test_widget.h"
#include "mirolan/devicetest/microphone_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/playout_test_widget.h"
#include "mirolan/devicetest/prompt_widget.h"
#include "platform/devnotify/usb_device_notifier.h"
#include "mediacall/clip_player.h"
#include "mediacall/library/call_engine_library.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velqo {

namespace {

QString SkinPath(const QString& relative)
{
    return UiDirectoryManager()->GetSkinsDirPath() + relative;
}

QString SoundPath(const char* relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

}  // namespace

DeviceTestWidgetEx::DeviceTestWidgetEx(QWidget* parent) : ShadowMoveWidget(parent) {}

DeviceTestWidgetEx::~DeviceTestWidgetEx()
{
    // The microphone and the camera stay open in the engine until told.
    StopTests();
    // The shadow window is created without a parent, so it is deleted here by hand.
    delete device_notifier_;
    delete shadow_window_;
}

// A second call returns true at once, so the frame, the notifier and the connections are made
// once. It has to run before a page is turned or a warning shown, because the stack, the buttons
// and the warning marks come from CreateFrame.
bool DeviceTestWidgetEx::InitializeWindow()
{
    if (initialized_)
        return true;
    initialized_ = true;
    device_notifier_ = new UsbDeviceNotifier(this);
    connect(device_notifier_, &UsbDeviceNotifier::DeviceEvent, this, &DeviceTestWidgetEx::OnDeviceEvent);
    sound_player_ = CallEngineLibrary::CreateClipPlayer();
    CreateFrame();
    connect(this, &DeviceTestWidgetEx::SigDeviceChange, this, &DeviceTestWidgetEx::OnDeviceChange);
    return true;
}

// From the top the column needs at least 5 + 25 for the title row, 10, 85 for the navigation
// buttons, 10 and 327 for the stack: 462 pixels before the layout's own spacing. The six buttons
// need 6 x 68 = 408 across. kHeight and kWidth must leave room for both.
void DeviceTestWidgetEx::CreateFrame()
{
    setFixedSize(kWidth, kHeight);

    stack_ = new QStackedWidget(this);
    stack_->setAutoFillBackground(true);
    stack_->setStyleSheet(QStringLiteral("background-color:white;"));
    stack_->setContentsMargins(0, 10, 0, 0);
    stack_->setFixedHeight(327);

    title_label_ = new QLabel(QStringLiteral("设备测试"), this);
    title_label_->setFont(FontManager::GetFont(FontManager::kFont16));
    title_label_->setStyleSheet(QStringLiteral("QLabel { color: #ffffff; }"));

    close_button_ = new QPushButton(this);
    close_button_->setFixedSize(26, 25);
    close_button_->setCursor(Qt::PointingHandCursor);
    // A title-bar control: never the focus, so Enter cannot close the wizard.
    close_button_->setFocusPolicy(Qt::NoFocus);
    close_button_->setStyleSheet(
        QStringLiteral("QPushButton {  background-color:none;  background-image:url(%1);  border:none;}"
                       "QPushButton:hover {  background-image:url(%2);}QPushButton:pressed {  "
                       "background-image:url(%3);}")
            .arg(SkinPath(QStringLiteral("/default/MainWindow/close_normal.png")),
                 SkinPath(QStringLiteral("/default/MainWindow/close_hover.png")),
                 SkinPath(QStringLiteral("/default/MainWindow/close_pressed.png"))));

    auto* title_row = new QHBoxLayout;
    title_row->setContentsMargins(20, 5, 5, 0);
    title_row->addWidget(title_label_);
    title_row->addStretch();
    title_row->addWidget(close_button_, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* navigation_row = new QHBoxLayout;
    navigation_row->setContentsMargins(0, 0, 0, 0);
    navigation_row->setSpacing(0);
    button_group_ = new QButtonGroup(this);
    button_group_->setExclusive(true);
    QLabel* inkboard_warn = nullptr;
    voice_button_ =
        AddNavigationButton(navigation_row, kVoicePage, QStringLiteral("voice_check.png"), &voice_warn_);
    mic_button_ =
        AddNavigationButton(navigation_row, kMicPage, QStringLiteral("micphone_check.png"), &mic_warn_);
    camera_button_ =
        AddNavigationButton(navigation_row, kCameraPage, QStringLiteral("camera_check.png"), &camera_warn_);
    inkboard_button_ = AddNavigationButton(navigation_row, kInkboardPage,
                                           QStringLiteral("inkboard_check.png"), &inkboard_warn);
    net_button_ = AddNavigationButton(navigation_row, kNetPage, QStringLiteral("network_check.png"), nullptr);
    computer_button_ =
        AddNavigationButton(navigation_row, kComputerPage, QStringLiteral("computer_check.png"), nullptr);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(title_row);
    column->addSpacing(10);
    column->addLayout(navigation_row);
    column->addSpacing(10);
    column->addWidget(stack_, 0, Qt::AlignBottom);

    frame_ = new QFrame(this);
    frame_->setFixedSize(kWidth, kHeight);
    // This rule also matches QFrame subclasses inside the frame, such as the labels and the stack.
    // The stack's own sheet takes precedence, which is how it starts out white on the blue window.
    frame_->setStyleSheet(QStringLiteral("QFrame { background-color:#5e85c8; }"));
    frame_->setLayout(column);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    // Changing the window flags hides a visible widget, so this belongs here, before ShowWidget.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);

    connect(close_button_, &QPushButton::clicked, this, &DeviceTestWidgetEx::OnCloseWidget);
    connect(button_group_, &QButtonGroup::idClicked, this, &DeviceTestWidgetEx::OnTurnPage);

    shadow_window_ = new ShadowWindow;
    setDropShadowWindow(shadow_window_);
    shadow_window_->setAccessibleName(QStringLiteral("ShadowWindow"));
    shadow_window_->setWidget(this);
    shadow_window_->resize(width() + 10, height() + 10);
}

// warn null: a button without a warning mark.
QRadioButton* DeviceTestWidgetEx::AddNavigationButton(QLayout* row, int id, const QString& image,
                                                      QLabel** warn)
{
    auto* button = new QRadioButton(this);
    button->setFixedSize(68, 85);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        GetRadioButtonStyleSheet(SkinPath(QStringLiteral("/default/DeviceTestForm/stu/") + image)));
    if (warn) {
        auto* inside = new QHBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        *warn = new QLabel(button);
        (*warn)->setFixedSize(16, 16);
        (*warn)->setStyleSheet(QStringLiteral("QLabel {  background-color:none;  image:url(%1);}")
                                   .arg(SkinPath(QStringLiteral("/default/DeviceTestForm/warn.png"))));
        (*warn)->hide();
        inside->addWidget(*warn, 0, Qt::AlignRight | Qt::AlignTop);
        // Both lists grow together, so an index means the same button in each: 0 speaker, 1
        // microphone, 2 camera, 3 inkboard. Buttons without a mark are in neither.
        warn_labels_.append(*warn);
        buttons_.append(button);
    }
    // The id is the page number: idClicked hands it to OnTurnPage, which uses it as the stack
    // index.
    button_group_->addButton(button, id);
    row->addWidget(button);
    return button;
}

// Hover and pressed both match while the mouse button is down, and the later rule wins, so pressed
// must stay after hover.
QString DeviceTestWidgetEx::GetRadioButtonStyleSheet(const QString& image)
{
    return QStringLiteral(
               "QRadioButton::indicator {  image:url(%1);  border-radius:4px;}QRadioButton::indicator:unchecked {  "
               "background-color:none;}QRadioButton::indicator:unchecked:hover {  background-color: rgb(126, 157, "
               "211);}QRadioButton::indicator:unchecked:pressed {  background-color: rgb(75, 106, "
               "160);}QRadioButton::indicator:checked {  background-color: rgb(75, 106, 160);}")
        .arg(image);
}

// Modal, it blocks until the dialog ends and returns what the hook gives back; otherwise it shows
// the window and its shadow and returns 0 at once.
int DeviceTestWidgetEx::ShowWidget(bool modal)
{
    raise();
    if (modal)
        return ModalHook::Run(this, [this] { return exec(); });
    show();
    if (shadow_window_)
        shadow_window_->show();
    return 0;
}

// Chains the pages: prompt to speaker, speaker to microphone, microphone to camera, camera to
// inkboard, network to computer, computer to close. The pages must exist by now, because connect
// with a null sender only logs a warning and joins nothing. A second call for the same pages would
// double the connections and relay every verdict twice.
void DeviceTestWidgetEx::ConnectTestWidgets()
{
    connect(prompt_widget_, &PromptWidget::sigButtonClicked, this, &DeviceTestWidgetEx::OnVoicePress);
    connect(microphone_widget_, &MicrophoneTestWidget::SigNextCheck, this,
            &DeviceTestWidgetEx::OnCameraPress);
    connect(camera_widget_, &CameraTestWidget::SigNextCheck, this, &DeviceTestWidgetEx::OnInkboardPress);
    connect(network_widget_, &NetworkCheckWidget::SigNextCheck, this, &DeviceTestWidgetEx::OnComputerPress);
    connect(computer_widget_, &ComputerTestWidget::SigFinishCheck, this, &DeviceTestWidgetEx::OnCloseWidget);
    connect(playout_widget_, &PlayoutTestWidget::sigButtonClickedOk, this, &DeviceTestWidgetEx::OnMicPress);
    connect(microphone_widget_, &MicrophoneTestWidget::SigWarn, this, &DeviceTestWidgetEx::ShowMicWarn);
    connect(camera_widget_, &CameraTestWidget::SigWarn, this, &DeviceTestWidgetEx::ShowCameraWarn);
    connect(playout_widget_, &PlayoutTestWidget::SigWarn, this, &DeviceTestWidgetEx::ShowVoiceWarn);
    connect(playout_widget_, &PlayoutTestWidget::SigReCheck, this, &DeviceTestWidgetEx::OnVoiceTestReCheck);
    connect(microphone_widget_, &MicrophoneTestWidget::SigReCheck, this,
            &DeviceTestWidgetEx::OnMicTestReCheck);
    connect(camera_widget_, &CameraTestWidget::SigReCheck, this, &DeviceTestWidgetEx::OnCameraTestReCheck);
    connect(network_widget_, &NetworkCheckWidget::SigReCheck, this, &DeviceTestWidgetEx::OnNetTestReCheck);
    connect(computer_widget_, &ComputerTestWidget::SigRetryCheck, this,
            &DeviceTestWidgetEx::OnComputerTestReCheck);
    connect(microphone_widget_, &MicrophoneTestWidget::SigTestResult, this,
            &DeviceTestWidgetEx::SigMicphoneTestResult);
    connect(camera_widget_, &CameraTestWidget::SigTestResult, this, &DeviceTestWidgetEx::SigCameraTestResult);
    connect(network_widget_, &TestWidgetFrame::SigTestResult, this,
            &DeviceTestWidgetEx::SigNetworkTestResult);
    connect(computer_widget_, &TestWidgetFrame::SigTestResult, this,
            &DeviceTestWidgetEx::SigComputerTestResult);
    connect(playout_widget_, &PlayoutTestWidget::SigTestResult, this,
            &DeviceTestWidgetEx::SigVoiceTestResult);
    connect(microphone_widget_, &MicrophoneTestWidget::SigMicphoneList, this,
            &DeviceTestWidgetEx::SigMicphoneList);
    connect(camera_widget_, &CameraTestWidget::SigCameraList, this, &DeviceTestWidgetEx::SigCameraList);
    connect(playout_widget_, &PlayoutTestWidget::SigPlayoutList, this, &DeviceTestWidgetEx::SigPlayoutList);
    // Any one of these three verdicts, good or bad, lets OnCloseWidget store a result. The network
    // and computer verdicts do not count, since the stored result has no entry for them.
    const auto reached = [this] { verdict_reached_ = true; };
    connect(playout_widget_, &PlayoutTestWidget::SigTestResult, this, reached);
    connect(microphone_widget_, &MicrophoneTestWidget::SigTestResult, this, reached);
    connect(camera_widget_, &CameraTestWidget::SigTestResult, this, reached);
}

void DeviceTestWidgetEx::hideEvent(QHideEvent* event)
{
    // A minimised wizard is still under test.
    if (!event->spontaneous())
        StopTests();
    ShadowMoveWidget::hideEvent(event);
}

// Reached from page turns, hiding, closing and destruction, and twice on closing, which also hides
// the window, so the pages' stop calls must bear repetition. The network and computer checks are
// not touched.
void DeviceTestWidgetEx::StopTests()
{
    if (playout_widget_)
        playout_widget_->StopTest();
    if (microphone_widget_)
        microphone_widget_->EnableTest(false);
    if (camera_widget_)
        camera_widget_->EnableTest(false);
}

// Moves the highlight when a next signal, not a click, turned the page. setChecked does not emit
// idClicked, so OnTurnPage is not entered again; the exclusive group unchecks the previous button.
void DeviceTestWidgetEx::CheckButton(QRadioButton* button)
{
    if (button)
        button->setChecked(true);
}

// Replaces the sheet from CreateFrame, white fill included. The selector confines the image to the
// stack; a bare declaration would apply to the widgets inside it as well.
void DeviceTestWidgetEx::SetStackBackground(const QString& image)
{
    stack_->setStyleSheet(QStringLiteral("QStackedWidget {  background-image:url(%1);}")
                              .arg(SkinPath(QStringLiteral("/default/DeviceTestForm/") + image)));
}

// Tests stop first, even for an index that is then rejected, so the page being left is told to
// stop before the next one starts. The pages must be on the stack in the order of their numbers,
// as the number goes to setCurrentIndex unchanged.
void DeviceTestWidgetEx::OnTurnPage(int index)
{
    StopTests();
    if (!stack_ || index < kPromptPage || index > kComputerPage)
        return;
    switch (index) {
        case kPromptPage:
            stack_->setCurrentIndex(kPromptPage);
            break;
        case kVoicePage:
            CheckButton(voice_button_);
            stack_->setCurrentIndex(kVoicePage);
            // PrepareTest comes before the sound request, because kVoiceSound makes PlayTestSound
            // start the speaker page's music.
            if (playout_widget_)
                playout_widget_->PrepareTest();
            SetStackBackground(QStringLiteral("bg1.png"));
            PlayTestSound(kVoiceSound);
            break;
        case kMicPage:
            CheckButton(mic_button_);
            stack_->setCurrentIndex(kMicPage);
            if (microphone_widget_)
                microphone_widget_->EnableTest(true);
            SetStackBackground(QStringLiteral("bg2.png"));
            PlayTestSound(kMicSound);
            break;
        case kCameraPage:
            CheckButton(camera_button_);
            stack_->setCurrentIndex(kCameraPage);
            if (camera_widget_)
                camera_widget_->EnableTest(true);
            SetStackBackground(QStringLiteral("bg3.png"));
            PlayTestSound(kCameraSound);
            break;
        case kInkboardPage:
            CheckButton(inkboard_button_);
            stack_->setCurrentIndex(kInkboardPage);
            SetStackBackground(QStringLiteral("bg4.png"));
            // This page has no prompt of its own, so the clip of the page being left is stopped
            // here; the other test pages get that from PlayTestSound.
            if (sound_player_)
                sound_player_->Stop();
            break;
        case kNetPage:
            CheckButton(net_button_);
            if (network_widget_)
                network_widget_->StartNetworkCheck();
            stack_->setCurrentIndex(kNetPage);
            SetStackBackground(QStringLiteral("bg5.png"));
            PlayTestSound(kNetSound);
            break;
        case kComputerPage:
            CheckButton(computer_button_);
            if (computer_widget_)
                computer_widget_->OnComputerChecking();
            stack_->setCurrentIndex(kComputerPage);
            SetStackBackground(QStringLiteral("bg6.png"));
            PlayTestSound(kComputerSound);
            break;
    }
}

// Stops the current clip before looking at kind, so two clips do not overlap and an unknown kind
// just leaves silence. kMicSound, for example, ends the clip in progress and plays
// /audio/mictest.wav from below the application folder.
void DeviceTestWidgetEx::PlayTestSound(int kind)
{
    if (!sound_player_)
        return;
    sound_player_->Stop();
    const char* file = nullptr;
    switch (kind) {
        case kVoiceSound:
            // The speaker test plays its own music.
            if (playout_widget_)
                playout_widget_->StartPlay();
            return;
        case kMicSound:
            file = "/audio/mictest.wav";
            break;
        case kCameraSound:
            file = "/audio/cameratest.wav";
            break;
        case kNetSound:
            file = "/audio/nettest.wav";
            break;
        case kComputerSound:
            file = "/audio/pctest.wav";
            break;
        case kVoiceErrorSound:
            file = "/wav/speakererror.wav";
            break;
        case kMicErrorSound:
            file = "/audio/micerror.wav";
            break;
        case kCameraErrorSound:
            file = "/audio/cameraerror.wav";
            break;
        default:
            return;
    }
    sound_player_->SetClip(QUrl::fromLocalFile(SoundPath(file)));
    sound_player_->Play();
}

void DeviceTestWidgetEx::OnVoiceTestReCheck()
{
    PlayTestSound(kVoiceSound);
}

void DeviceTestWidgetEx::OnMicTestReCheck()
{
    PlayTestSound(kMicSound);
}

void DeviceTestWidgetEx::OnCameraTestReCheck()
{
    PlayTestSound(kCameraSound);
}

void DeviceTestWidgetEx::OnNetTestReCheck()
{
    PlayTestSound(kNetSound);
}

void DeviceTestWidgetEx::OnComputerTestReCheck()
{
    PlayTestSound(kComputerSound);
}

// Only raising the mark makes a sound, which cuts off a prompt still playing; clearing it leaves
// the player alone. The mark exists once CreateFrame has run. The microphone and camera versions
// work the same way.
void DeviceTestWidgetEx::ShowVoiceWarn(bool show)
{
    voice_warn_->setVisible(show);
    if (show)
        PlayTestSound(kVoiceErrorSound);
}

void DeviceTestWidgetEx::ShowMicWarn(bool show)
{
    mic_warn_->setVisible(show);
    if (show)
        PlayTestSound(kMicErrorSound);
}

void DeviceTestWidgetEx::ShowCameraWarn(bool show)
{
    camera_warn_->setVisible(show);
    if (show)
        PlayTestSound(kCameraErrorSound);
}

void DeviceTestWidgetEx::OnCloseWidget()
{
    StopTests();
    // Devices never tested are not faulty: closed before any verdict, the
    // test leaves the stored result and the others' badges as they were.
    if (!verdict_reached_) {
        close();
        return;
    }
    // One verdict is enough to store all three flags, so a page that gave none is saved with
    // whatever its IsTestOk says, and a missing page is saved as failed.
    const bool playout_ok = playout_widget_ && playout_widget_->IsTestOk();
    const bool micphone_ok = microphone_widget_ && microphone_widget_->IsTestOk();
    const bool camera_ok = camera_widget_ && camera_widget_->IsTestOk();
    // Stored before it is announced, so a receiver that calls LoadTestResult finds the new flags
    // if the write succeeded.
    SaveTestResult(playout_ok, micphone_ok, camera_ok);
    emit SigTestResult(playout_ok, micphone_ok, camera_ok);
    close();
}

void DeviceTestWidgetEx::OnVoicePress()
{
    OnTurnPage(kVoicePage);
}

void DeviceTestWidgetEx::OnMicPress()
{
    OnTurnPage(kMicPage);
}

void DeviceTestWidgetEx::OnCameraPress()
{
    OnTurnPage(kCameraPage);
}

void DeviceTestWidgetEx::OnInkboardPress()
{
    OnTurnPage(kInkboardPage);
}

void DeviceTestWidgetEx::OnNetPress()
{
    OnTurnPage(kNetPage);
}

void DeviceTestWidgetEx::OnComputerPress()
{
    OnTurnPage(kComputerPage);
}

// Lets through only arrivals and completed removals; other device messages would cause needless
// reloads. The signal is both a notice to outside listeners and the trigger for the wizard's own
// OnDeviceChange.
void DeviceTestWidgetEx::OnDeviceEvent(int event)
{
    if (event != kDeviceArrival && event != kDeviceRemoveComplete)
        return;
    qDebug() << "device change event";
    emit SigDeviceChange();
}

// The timer has the wizard as its context, so a reload still pending when the wizard is destroyed
// is dropped.
void DeviceTestWidgetEx::OnDeviceChange()
{
    // One reload per event: changes in quick succession reload several times.
    QTimer::singleShot(device_reload_delay_ms_, this, &DeviceTestWidgetEx::OnInitDevice);
}

void DeviceTestWidgetEx::OnInitDevice()
{
    if (microphone_widget_)
        microphone_widget_->LoadDevices(false);
    if (camera_widget_)
        camera_widget_->LoadDevices();
}

// Makes each page emit its list, which reaches the wizard's own listeners through the relays from
// ConnectTestWidgets, so those must be in place first.
void DeviceTestWidgetEx::ReportDeviceLists()
{
    if (playout_widget_)
        playout_widget_->EmitPlayoutList();
    if (microphone_widget_)
        microphone_widget_->EmitMicphoneList();
    if (camera_widget_)
        camera_widget_->EmitCameraList();
}

// An empty id is refused before the page is asked, and a missing page counts as a failure. The
// microphone and speaker versions follow the same rule.
bool DeviceTestWidgetEx::SelectCamera(const QString& id)
{
    qDebug().noquote().nospace() << "SelectCamera:" << id;
    return !id.isEmpty() && camera_widget_ && camera_widget_->SelectCamera(id);
}

bool DeviceTestWidgetEx::SelectMicphone(const QString& id)
{
    qDebug().noquote().nospace() << "SelectMicphone:" << id;
    return !id.isEmpty() && microphone_widget_ && microphone_widget_->SelectMicphone(id);
}

bool DeviceTestWidgetEx::SelectPlayoutDevice(const QString& id)
{
    qDebug().noquote().nospace() << "SelectPlayoutDevice:" << id;
    return !id.isEmpty() && playout_widget_ && playout_widget_->SelectPlayoutDevice(id);
}

// Volumes above 100 are refused, not clamped. A caller's negative number arrives as a huge
// unsigned value, -1 as 4294967295, and is refused too. The device id must be non-empty, but the
// page is given the volume alone.
bool DeviceTestWidgetEx::SetMicphoneVolume(const QString& device, unsigned volume)
{
    qDebug().noquote().nospace() << "SetMicphoneVolume:" << volume << ", " << device;
    if (device.isEmpty() || volume > 100 || !microphone_widget_)
        return false;
    return microphone_widget_->SetMicphoneVolume(volume);
}

bool DeviceTestWidgetEx::SetPlayoutVolume(const QString& device, unsigned volume)
{
    qDebug().noquote().nospace() << "SetPlayoutVolume:" << volume << ", " << device;
    if (device.isEmpty() || volume > 100 || !playout_widget_)
        return false;
    return playout_widget_->SetPlayoutVolume(int(volume));
}

// A working speaker with microphone and camera failing is stored as play-out true, micro-phone
// false, camera false. The names are a stored format that LoadTestResult looks up: renaming one
// means changing both methods, and results already on disk would lose that flag.
bool DeviceTestWidgetEx::SaveTestResult(bool playout_ok, bool micphone_ok, bool camera_ok)
{
    QJsonObject result;
    result.insert(QStringLiteral("play-out"), playout_ok);
    result.insert(QStringLiteral("micro-phone"), micphone_ok);
    result.insert(QStringLiteral("camera"), camera_ok);
    DeviceConfig().SetDeviceTest(QJsonDocument(result).toJson(QJsonDocument::Indented).toStdString());
    return true;
}

// Returns false and touches no output when the stored text is not a JSON object. True only means
// that an object was read: a missing key leaves its output unchanged, so callers should set
// defaults first. Null outputs are skipped.
bool DeviceTestWidgetEx::LoadTestResult(bool* playout_ok, bool* micphone_ok, bool* camera_ok)
{
    const std::string text = DeviceConfig().GetDeviceTest();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject result = document.object();
    const std::pair<const char*, bool*> outputs[] = {
        {"play-out", playout_ok}, {"micro-phone", micphone_ok}, {"camera", camera_ok}};
    for (const auto& [key, output] : outputs) {
        const QString name = QLatin1String(key);
        // A value that is present but not a boolean reads as false: a stored number 1 gives false,
        // not true.
        if (output && result.contains(name))
            *output = result.value(name).toBool(false);
    }
    return true;
}

}  // namespace velqo
