/*
 * Measures the network through the call engine and shows one of three stacked pages: checking,
 * good result or error. StartNetworkCheck shows the first page and switches the engine's test on;
 * its quality reports arrive queued in OnNetworkTestRet, which adds them up, ends the test and
 * picks the page by their average. The counter report_counter_ ties the steps together: 0 means
 * idle, and during a test it is one more than the number of reports received. The student variant
 * keeps all of this and only rebuilds the pages with other colours and pictures.
 */
#include "mirolan/devicetest/network_check_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/devicetest/device_test_engine.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "mirolan/devicetest/test_page_parts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqo {

namespace {

// Only one network test runs at a time: one running sum for the process.
int g_quality_sum = 0;

// Ends in a slash, so that file names and the student subfolder can be appended directly.
QString DeviceTestFolder()
{
    return UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/");
}

QString IconStyle(const QString& image)
{
    return QStringLiteral("QPushButton {  border:0px;  width:44px;  height:44px;  background-image:url(%1);}")
        .arg(image);
}

const QString kPinkButtonStyle = QStringLiteral(
    "QPushButton {  background-color:#e94f63;  color:#ffffff;  border-radius: 4px;}QPushButton:hover {  "
    "background-color:#ed7282;}QPushButton:pressed {  background-color:#bd3748;}");

}  // namespace

NetworkCheckWidget::NetworkCheckWidget(QWidget* parent)
    : TestWidgetFrame(parent),
      error_page_(new QFrame),
      page_stack_(new QStackedWidget),
      engine_events_(DeviceTestEngineEvents::GetInstance())
{
    // Reports come from an engine thread and arrive queued.
    connect(engine_events_, &DeviceTestEngineEvents::SigNetworkTestRet, this,
            &NetworkCheckWidget::OnNetworkTestRet);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Has to come before the pages are built, because the verdict icons are taken from this
    // folder.
    SetSkinDirPath(DeviceTestFolder());
    error_page_->setStyleSheet(InnerPageStyle());
    // The qualified names build the teacher look even while a derived object is under
    // construction, since its overrides cannot run yet. StudentNetworkTestWidget therefore clears
    // and rebuilds the pages in its own constructor.
    NetworkCheckWidget::InitCheckingPage();
    NetworkCheckWidget::InitResultPage();
    NetworkCheckWidget::InitErrorPage();
    // The order must match kCheckingPage, kResultPage and kErrorPage, which are used as indices
    // into this stack. Adding a page also makes the stack its owner.
    page_stack_->addWidget(GetCheckingPage());
    page_stack_->addWidget(GetResultPage());
    page_stack_->addWidget(error_page_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page_stack_);
    setStyleSheet(QStringLiteral("background-color:white;"));
}

// Disconnects before stopping the engine, so that a report emitted during the stop is no longer
// queued for an object about to vanish. The stop is sent whether or not a test is running.
NetworkCheckWidget::~NetworkCheckWidget()
{
    disconnect(engine_events_, &DeviceTestEngineEvents::SigNetworkTestRet, this,
               &NetworkCheckWidget::OnNetworkTestRet);
    StopNetworkCheck();
}

// The values are matched to the fields by position: checking label, result label, result button,
// error heading, hint colour, error button. They are all strings, so a swapped pair would still
// compile and show only on screen.
NetworkCheckWidget::Look NetworkCheckWidget::TeacherLook()
{
    return Look{
        QStringLiteral("QLabel { color:#5e85c8; }"),
        QStringLiteral("QLabel {  margin-left:0px;  margin-right:0px;  color:#5e85c8;}"),
        QStringLiteral("QPushButton {  background-color:#5e85c8;  color:#ffffff;  border-radius:4px;}"
                       "QPushButton:hover{  background-color:#7e9dd3;}QPushButton:pressed{  "
                       "background-color:#4b6aa0;}"),
        QStringLiteral("QLabel {  margin-left:0px;  margin-right:0px;  color:#5e85c8}"),
        QStringLiteral("#da7194"),
        QStringLiteral("QPushButton {  background-color:#5e85c8;  color:#ffffff;  border-radius:4px;}"
                       "QPushButton:hover {  background-color:#7e9dd3;}QPushButton:pressed {  "
                       "background-color:#4b6aa0;}"),
    };
}

void NetworkCheckWidget::InitCheckingPage()
{
    BuildCheckingPage(TeacherLook());
}

void NetworkCheckWidget::InitResultPage()
{
    BuildResultPage(TeacherLook());
}

void NetworkCheckWidget::InitErrorPage()
{
    BuildErrorPage(TeacherLook());
}

// Expects an empty page, as do the two builders below. Qt refuses a second layout on a widget that
// already has one, so a rebuild has to go through ClearPages first.
void NetworkCheckWidget::BuildCheckingPage(const Look& look)
{
    QFrame* page = GetCheckingPage();
    QLabel* label = MakePageLabel(QStringLiteral("正在检测网络，会根据网速快慢检测时间不同，请稍等几分钟："),
                                  FontManager::kFont12, look.checking_style, page);
    // Both looks turn the teacher's animation.
    QLabel* animation = MakeCheckingAnimation(DeviceTestFolder() + QStringLiteral("checking.gif"), page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->setContentsMargins(20, 40, 20, 40);
}

void NetworkCheckWidget::BuildResultPage(const Look& look)
{
    QFrame* page = GetResultPage();
    QPushButton* icon = MakeVerdictIcon(FontManager::kFont14, page);
    // Uses the folder set by SetSkinDirPath, so the student page gets its own picture from the
    // same code.
    icon->setStyleSheet(IconStyle(GetSkinDirPath() + QStringLiteral("notify_ok.png")));
    QLabel* label =
        MakePageLabel(QStringLiteral("您的网络状态极佳。"), FontManager::kFont14, look.result_style, page);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch();

    QPushButton* next = MakePageButton(QStringLiteral("下一项"), 100, 32, look.result_button_style, page);
    // Connected signal to signal: the page does not move on itself but leaves that to whoever
    // listens.
    connect(next, &QPushButton::clicked, this, &NetworkCheckWidget::SigNextCheck);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(134, 80, 134, 104);
    layout->setSpacing(43);
    layout->addLayout(row);
    layout->addWidget(next, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void NetworkCheckWidget::BuildErrorPage(const Look& look)
{
    QFrame* page = error_page_;
    QPushButton* icon = MakeVerdictIcon(FontManager::kFont16, page);
    icon->setStyleSheet(IconStyle(GetSkinDirPath() + QStringLiteral("notify_warn.png")));
    QLabel* heading = MakePageLabel(QStringLiteral("您的网络有异常，可能是"), FontManager::kFont16,
                                    look.heading_style, page);
    // One arg call fills both places, since it replaces every occurrence of %1; in the teacher
    // look both phrases become #da7194.
    QLabel* hint1 =
        MakePageLabel(QStringLiteral("1.网络连接不通，请<font color='%1'>重新插拔网络接口</font>，<font "
                                     "color='%1'>或重新启动路由器</font>。")
                          .arg(look.hint_colour),
                      FontManager::kFont12, QString(), page);
    QLabel* hint2 = MakePageLabel(QStringLiteral("2.离路由器太远，可尝试移动路由器到电脑附近。"),
                                  FontManager::kFont12, QString(), page);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(heading);
    column->addWidget(hint1);
    column->addWidget(hint2);
    column->addStretch();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(icon);
    row->addLayout(column);
    row->addStretch();

    QPushButton* retry = MakePageButton(QStringLiteral("重新检测"), 80, 32, look.error_button_style, page);
    QPushButton* next = MakePageButton(QStringLiteral("下一项"), 80, 32, look.error_button_style, page);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(next);
    buttons->addStretch();
    connect(next, &QPushButton::clicked, this, &NetworkCheckWidget::SigNextCheck);
    // Queued, so the check starts from the event loop after the button has finished handling its
    // click.
    connect(retry, &QPushButton::clicked, this, &NetworkCheckWidget::StartNetworkCheck, Qt::QueuedConnection);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 84, 0, 95);
    layout->setSpacing(50);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addStretch();
}

// Empties the three frames for another look. The frames themselves stay in the stack, so the page
// indices remain valid and the builders fill the same frames again.
void NetworkCheckWidget::ClearPages()
{
    ClearPage(GetResultPage());
    ClearPage(GetCheckingPage());
    ClearPage(error_page_);
}

// Starts a test unless one is running. SigReCheck goes out in both cases, but a second call during
// a test leaves the page, the counter and the sum alone.
void NetworkCheckWidget::StartNetworkCheck()
{
    emit SigReCheck();
    if (report_counter_ > 0)
        return;
    page_stack_->setCurrentIndex(kCheckingPage);
    // 1 stands for a running test with no report yet. It is set before the engine is asked,
    // because OnNetworkTestRet drops reports while the counter is 0.
    report_counter_ = 1;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->NetworkTest(true);
}

void NetworkCheckWidget::StopNetworkCheck()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->NetworkTest(false);
}

void NetworkCheckWidget::OnNetworkTestRet(int quality)
{
    qDebug() << "quality ==>" << quality;
    const int n = report_counter_;
    // A report after the end of a test (the probe's last one may still be
    // on its way when it is switched off) would otherwise count as the start
    // of a test that never asked the engine, and retrying would do nothing.
    if (n == 0)
        return;
    // The first report clears what the previous test left in the shared sum.
    if (n == 1)
        g_quality_sum = 0;
    report_counter_ = n + 1;
    // The report after the last averaged one only ends the test and is not added. If
    // kAveragedReports were 3, the reports seen with n = 1, 2 and 3 would be summed and the one
    // with n = 4 would lead on to the verdict.
    if (n <= kAveragedReports) {
        g_quality_sum += quality;
        return;
    }
    StopNetworkCheck();
    // Integer division drops the fraction: a sum of 8 over 3 reports would give 2. Lower numbers
    // are better, and an average equal to kGoodAverageBelow already counts as an error.
    const int average = g_quality_sum / kAveragedReports;
    // Back to idle before the verdict is announced, so a slot on SigTestResult may start a new
    // check at once.
    report_counter_ = 0;
    if (average < kGoodAverageBelow)
        OnNetworkCheckOk();
    else
        OnNetworkCheckError();
}

// The page is switched before the signal, as in OnNetworkCheckError, so a slot that starts another
// check ends up with the checking page showing.
void NetworkCheckWidget::OnNetworkCheckOk()
{
    page_stack_->setCurrentIndex(kResultPage);
    emit SigTestResult(true, QString());
}

void NetworkCheckWidget::OnNetworkCheckError()
{
    page_stack_->setCurrentIndex(kErrorPage);
    emit SigTestResult(false, QString());
}

// The base constructor has already built the teacher's pages and made the connection to the
// engine's events. The folder changes first, so that the rebuilt icons come from it, and the old
// content must go before the frames can take new layouts.
StudentNetworkTestWidget::StudentNetworkTestWidget(QWidget* parent) : NetworkCheckWidget(parent)
{
    SetSkinDirPath(DeviceTestFolder() + QStringLiteral("stu/"));
    ClearPages();
    StudentNetworkTestWidget::InitResultPage();
    StudentNetworkTestWidget::InitCheckingPage();
    StudentNetworkTestWidget::InitErrorPage();
}

// Follows the same field order as TeacherLook. The result and error pages share one button style
// here.
NetworkCheckWidget::Look StudentNetworkTestWidget::StudentLook()
{
    return Look{
        QStringLiteral("QLabel { color:#7b6a6d; }"),
        QStringLiteral("QLabel {  margin-left:0px;  margin-right:0px;  color:#7b6a6d;}"),
        kPinkButtonStyle,
        QStringLiteral("QLabel {  margin-left:0px;  margin-right:0px;  color:#e46273;}"),
        QStringLiteral("#e46273"),
        kPinkButtonStyle,
    };
}

// This override and the two after it supply only the look; texts, layout and button connections
// come from the base builders, so a change there reaches both variants.
void StudentNetworkTestWidget::InitCheckingPage()
{
    BuildCheckingPage(StudentLook());
}

void StudentNetworkTestWidget::InitResultPage()
{
    BuildResultPage(StudentLook());
}

void StudentNetworkTestWidget::InitErrorPage()
{
    BuildErrorPage(StudentLook());
}

}  // namespace velqo
