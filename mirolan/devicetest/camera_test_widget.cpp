/*
 * Runs the camera check: it lists the cameras, has the call engine draw the chosen one into a
 * small native frame and reports the user's answer by signals. LoadDevices brings the combo box,
 * the stored camera id and the engine's camera into line, and an empty devices_ leads to the
 * trouble page. StartPreview and StopPreview keep testing_ in step with what was asked of the
 * engine, while ShowPage keeps trouble_ in step with the visible page. The engine may be null; the
 * flags and pages then still change, but nothing is drawn.
 */
#include "mirolan/devicetest/camera_test_widget.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/utf8_text.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/tool_tip_widget.h"
#include "mirolan/constants/style_sheet_fill.h"
#include "mirolan/constants/style_sheets.h"
#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"
#include "mirolan/devicetest/device_trouble_page.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace velqo {

namespace {

constexpr int kPreviewPage = 0;
constexpr int kTroublePage = 1;
const char kLabelStyle[] = "QLabel{color:#5e85c8;}";
const char kStudentLabelStyle[] = "QLabel{color:#746568;}";
const char kHelpIconStyle[] = "QLabel{border:none;image:url(%1);}QLabel::hover{image:url(%2);}";

QFont PixelFont(int size)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(size);
    return font;
}

// Whether the validator takes the coordinate as it is written.
bool Accepts(const QIntValidator& validator, int value)
{
    // Only Acceptable counts. With the range 0 to 13, the text "13" passes while "14" and "-1" do
    // not.
    QString text = QString::number(value);
    int position = 0;
    return validator.validate(text, position) == QValidator::Acceptable;
}

}  // namespace

CameraTestWidget::CameraTestWidget(QWidget* parent)
    : QWidget(parent), skins_dir_(UiDirectoryManager()->GetSkinsDirPath())
{
    validator_ = new QIntValidator(0, 13, this);
    // A native window of its own, so that the preview frame's handle is a
    // real window.
    setMouseTracking(true);
    setAttribute(Qt::WA_NativeWindow);
    // Keeps Qt from turning the ancestors into native windows along with this one.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    CreateWidgets();
    // Needs the widgets from CreateWidgets. It may already start the preview, and its signals are
    // sent before a caller can connect to this object, so a caller who wants the first camera list
    // has to ask again, for instance with EmitCameraList.
    LoadDevices();
    setAttribute(Qt::WA_TranslucentBackground, false);
}

// This body runs before QWidget deletes the children, so the preview frame still exists while the
// engine is told to let go of it.
CameraTestWidget::~CameraTestWidget()
{
    // The engine must not draw into a window that is gone.
    if (testing_)
        StopPreview();
}

// The argument must begin with a slash, since nothing is put between it and the folder, and must
// be plain Latin-1.
QString CameraTestWidget::Skin(const char* relative) const
{
    return skins_dir_ + QLatin1String(relative);
}

void CameraTestWidget::CreateWidgets()
{
    setStyleSheet(QStringLiteral("background-color:white;"));
    stack_ = new QStackedWidget(this);
    // Tracking is set per widget and is not inherited. A widget without it reports moves only
    // while a button is held, and mouseMoveEvent depends on moves that child widgets pass up to
    // this page.
    stack_->setMouseTracking(true);
    // The order of these two calls gives the pages the indexes kPreviewPage and kTroublePage.
    stack_->addWidget(CreatePreviewPage());
    stack_->addWidget(CreateTroublePage());
    stack_->setCurrentIndex(kPreviewPage);
    stack_->setStyleSheet(
        QStringLiteral("QStackedWidget{margin-top:18px;border:0px solid #dadada;border-top-width:1px;}"));

    device_label_ = new QLabel(QStringLiteral("请选择摄像头设备"), this);
    device_label_->setFont(PixelFont(12));
    device_label_->setStyleSheet(QLatin1String(kLabelStyle));
    device_label_->setMouseTracking(true);
    device_combo_ = new QComboBox(this);
    device_combo_->setView(new QListView(device_combo_));
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_BLUE, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    auto* choice = new QVBoxLayout;
    choice->setSpacing(8);
    choice->setContentsMargins(0, 18, 0, 0);
    choice->addWidget(device_label_);
    choice->addWidget(device_combo_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);
    column->addLayout(choice);
    column->addWidget(stack_);
    column->addStretch();
    column->addStretch();
}

// The question, the preview, the answers.
QFrame* CameraTestWidget::CreatePreviewPage()
{
    preview_page_ = new QFrame(this);
    preview_page_->setMouseTracking(true);
    question_label_ = new QLabel(QStringLiteral("能否看到视频"), preview_page_);
    question_label_->setFont(PixelFont(12));
    question_label_->setStyleSheet(QLatin1String(kLabelStyle));
    question_label_->setAlignment(Qt::AlignCenter);
    preview_ = new QFrame(preview_page_);
    preview_->setFixedSize(200, 116);
    preview_->setStyleSheet(QStringLiteral("QFrame{background-color:#e7e7e7;}"));
    auto* preview_row = new QHBoxLayout;
    preview_row->setContentsMargins(0, 8, 0, 15);
    preview_row->addWidget(preview_);

    yes_button_ = MakeDeviceButton(QStringLiteral("能"), preview_page_);
    no_button_ = MakeDeviceButton(QStringLiteral("不能"), preview_page_);
    connect(yes_button_, &QPushButton::clicked, this, &CameraTestWidget::OnCameraEnable);
    connect(no_button_, &QPushButton::clicked, this, &CameraTestWidget::OnCameraDisEnable);

    auto* column = new QVBoxLayout(preview_page_);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(0);
    column->addWidget(question_label_);
    column->addLayout(preview_row);
    column->addLayout(MakeButtonRow(yes_button_, no_button_));
    column->addStretch();
    return preview_page_;
}

QFrame* CameraTestWidget::CreateTroublePage()
{
    // Made before the page because BuildDeviceTroublePage takes the icon as an argument.
    help_icon_ = new QLabel(this);
    help_icon_->setFixedSize(13, 13);
    help_icon_->setMouseTracking(true);
    help_icon_->setStyleSheet(
        FillStyleSheet(QLatin1String(kHelpIconStyle), {Skin("/default/DeviceTestForm/helper_normal.png"),
                                                       Skin("/default/DeviceTestForm/helper_hover.png")}));
    help_tip_ = std::make_unique<ToolTipWidget>();
    QString tip_picture = Skin("/default/DeviceTestForm/helper_tip.png");
    help_tip_->SetTipIcon(tip_picture);

    const DeviceTroublePage parts =
        BuildDeviceTroublePage(skins_dir_, QStringLiteral("您的摄像头有异常，可能是"),
                               QStringLiteral("摄像头"), help_icon_, false, this);
    trouble_page_ = parts.frame;
    trouble_title_ = parts.title;
    // hints_ has four places and std::copy checks no bounds, so parts.hints must not be longer.
    // The pointers are kept for SetStudentStyle.
    std::copy(std::begin(parts.hints), std::end(parts.hints), std::begin(hints_));
    recheck_button_ = parts.recheck;
    next_button_ = parts.next;
    connect(recheck_button_, &QPushButton::clicked, this, &CameraTestWidget::OnRecheck);
    connect(next_button_, &QPushButton::clicked, this, &CameraTestWidget::OnNextcheck);
    return trouble_page_;
}

// Page changes have to go through here: mouseMoveEvent trusts trouble_, which would be stale after
// a direct change of the stack. The preview is not touched; callers start or stop it themselves.
void CameraTestWidget::ShowPage(int index)
{
    stack_->setCurrentIndex(index);
    trouble_ = index == kTroublePage;
    // The tip is a window of its own: it must not float over the preview.
    if (!trouble_)
        help_tip_->hide();
}

// winId creates the frame's native window if there is none yet. testing_ records that a preview
// was asked for, even when no engine was there to draw it.
void CameraTestWidget::StartPreview()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->CameraTest(reinterpret_cast<WindowHandle>(preview_->winId()));
    testing_ = true;
}

// Does not look at testing_, so a repeated call reaches the engine again with a null window.
void CameraTestWidget::StopPreview()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->CameraTest(nullptr);
    testing_ = false;
}

void CameraTestWidget::LoadDevices()
{
    // Filling the combo must not run the slot. The first addItem into an empty combo selects it,
    // and the slot would then save that camera over the stored id before it is read below.
    disconnect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CameraTestWidget::OnCameraCurrentIndexChanged);
    // Read before the combo is cleared, since the id of the camera on show is kept nowhere else in
    // this class.
    const std::wstring previewed = s2ws(device_combo_->currentData().toString().toStdString());
    devices_.clear();
    device_combo_->clear();
    AvCallEngine* engine = GetDeviceTestEngine();
    if (engine)
        engine->GetCameraDeviceInfo(devices_);
    // For an empty list this also reports the failed test, so the branch below deals only with the
    // preview and the page.
    EmitCameraList();

    if (devices_.empty()) {
        // The camera went away during the test: nothing is left to draw.
        if (testing_)
            StopPreview();
        ShowPage(kTroublePage);
    } else {
        // The name is shown and the id kept as item data. Lookups use the id, so two cameras with
        // the same name stay distinct.
        for (const auto& [id, name] : devices_)
            device_combo_->addItem(QString::fromStdWString(name), QString::fromStdWString(id));
        ShowPage(kPreviewPage);
        const QString stored = QString::fromStdString(DeviceConfig().GetCaptureName());
        const int found =
            device_combo_->findData(stored, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // If the stored camera is unplugged, found is -1 and the first entry is taken; its id then
        // replaces the stored one.
        device_combo_->setCurrentIndex(found >= 0 ? found : 0);
        const std::string id = device_combo_->currentData().toString().toStdString();
        DeviceConfig().SetCaptureName(id);
        std::wstring in_use;
        if (engine)
            engine->GetCameraDevice(in_use);
        // The preview starts here only when the engine's camera had to change,
        // or when the camera it showed went away (the engine may already
        // report the one that takes its place).
        const bool previewed_gone = testing_ && devices_.count(previewed) == 0;
        // Example: camera A was on show and is unplugged, and both the engine and the combo now
        // give B. in_use equals id, so only previewed_gone brings the preview back.
        if (in_use != s2ws(id) || previewed_gone) {
            StopPreview();
            if ((engine = GetDeviceTestEngine()))
                engine->SetCameraDevice(s2ws(id));
            StartPreview();
        }
    }
    help_tip_->hide();
    connect(device_combo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraTestWidget::OnCameraCurrentIndexChanged);
}

// Sends the list as last loaded, without asking the engine again. A list with cameras leaves
// test_ok_ as it was.
void CameraTestWidget::EmitCameraList()
{
    const QString list = DeviceListText(devices_);
    qDebug().noquote() << "camera device:" << list;
    emit SigCameraList(list);
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

// Having no camera outranks the argument: the trouble page is shown for true and false alike. A
// call that matches the current state does not restart the preview.
void CameraTestWidget::EnableTest(bool enable)
{
    if (devices_.empty()) {
        ShowPage(kTroublePage);
        return;
    }
    ShowPage(kPreviewPage);
    if (enable == testing_)
        return;
    if (enable)
        StartPreview();
    else
        StopPreview();
}

bool CameraTestWidget::SelectCamera(const QString& id)
{
    const int index = device_combo_->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    // A changed index runs OnCameraCurrentIndexChanged, which switches the engine and restarts the
    // preview. An unchanged index sends no signal, so the id is saved here as well.
    device_combo_->setCurrentIndex(index);
    DeviceConfig().SetCaptureName(id.toStdString());
    return true;
}

// The old preview is stopped before the engine changes camera and a new one is started afterwards,
// even if none was running. An id not in devices_ leaves the engine's camera and the stored id
// alone.
void CameraTestWidget::OnCameraCurrentIndexChanged(int /*index*/)
{
    StopPreview();
    const QString id = device_combo_->currentData().toString();
    const std::wstring wide = s2ws(id.toStdString());
    if (devices_.count(wide) != 0) {
        if (AvCallEngine* engine = GetDeviceTestEngine())
            engine->SetCameraDevice(wide);
        DeviceConfig().SetCaptureName(id.toStdString());
    }
    ShowPage(kPreviewPage);
    StartPreview();
}

void CameraTestWidget::OnCameraEnable()
{
    // Set before the signals, because directly connected slots run inside emit and may call
    // IsTestOk.
    test_ok_ = true;
    StopPreview();
    emit SigNextCheck();
    emit SigWarn(false);
    emit SigTestResult(true, QString());
}

void CameraTestWidget::OnCameraDisEnable()
{
    test_ok_ = false;
    StopPreview();
    ShowPage(kTroublePage);
    emit SigWarn(true);
    emit SigTestResult(false, QString());
}

// Leaves test_ok_ alone, so a camera answered with "不能" stays failed when the user moves on.
void CameraTestWidget::OnNextcheck()
{
    StopPreview();
    emit SigNextCheck();
}

void CameraTestWidget::OnRecheck()
{
    // Emitted first: a directly connected slot can reload the devices before devices_ is examined
    // below.
    emit SigReCheck();
    if (devices_.empty()) {
        ShowPage(kTroublePage);
        return;
    }
    ShowPage(kPreviewPage);
    StartPreview();
    emit SigWarn(false);
}

void CameraTestWidget::OnPrettyOptionWidgetShow() {}

void CameraTestWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!trouble_)
        return;
    // Moves may come from different child widgets, so the position is taken in screen coordinates
    // and mapped to the icon.
    const QPoint cursor = event->globalPos();
    const QPoint on_icon = help_icon_->mapFromGlobal(cursor);
    // 0..13 both ways: one pixel more than the icon.
    cursor_pos_ = on_icon.x();
    const bool over = Accepts(*validator_, cursor_pos_) && Accepts(*validator_, on_icon.y());
    if (!over) {
        help_tip_->hide();
        return;
    }
    // A visible tip stays where it first appeared and does not follow the cursor.
    if (help_tip_->isVisible())
        return;
    help_tip_->show();
    // Centres the tip above the cursor: for a tip of 200 by 80 and a cursor at (500, 300) the
    // corner is (400, 220).
    help_tip_->move(cursor.x() - help_tip_->width() / 2, cursor.y() - help_tip_->height());
    help_tip_->raise();
}

void CameraTestWidget::SetStudentStyle()
{
    trouble_title_->setStyleSheet(QStringLiteral("color:#746568;"));
    // Every entry is dereferenced, so the trouble page must have supplied all four hints.
    for (QLabel* hint : hints_)
        hint->setStyleSheet(QStringLiteral("color:#746568;"));
    for (QLabel* label : {question_label_, device_label_})
        label->setStyleSheet(QLatin1String(kStudentLabelStyle));
    for (QPushButton* button : {recheck_button_, next_button_, yes_button_, no_button_})
        button->setStyleSheet(QLatin1String(kStudentDeviceButtonStyle));
    device_combo_->setStyleSheet(
        FillStyleSheet(QSS_COMBOBOX_RED, {205, 30, Skin("/default/DeviceTestForm/combox_down.png")}));
    help_icon_->setStyleSheet(FillStyleSheet(QLatin1String(kHelpIconStyle),
                                             {Skin("/default/DeviceTestForm/stu/helper_normal.png"),
                                              Skin("/default/DeviceTestForm/stu/helper_hover.png")}));
}

}  // namespace velqo
