/*
 * Shows how busy the computer's processor, memory and disk are. OnComputerChecking shows the
 * waiting page and starts a monitor thread, whose percentages arrive through queued signals;
 * ShowSample puts each valid one on the result page and refreshes the verdict. The disk figure is
 * read while that page is being built. Both pages are built from a Look holding style sheets and a
 * bar colour, so the student variant reuses the builders with other values. It also has its own
 * OnComputerChecked, with other icons and colours, on top of the shared ShowVerdict.
 */
#include "mirolan/devicetest/computer_test_widget.h"

#include "hostprobe/disk_usage.h"
#include "hostprobe/resource_monitor_thread.h"
#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/radius_progress_bar.h"
#include "mirolan/devicetest/test_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqo {

namespace {

// Ends in a slash, so callers append bare file names.
QString DeviceTestFolder()
{
    return UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/");
}

// The last % has no digit after it, so arg leaves it alone: 45 gives "45%". The caption is joined
// outside arg and is never scanned for placeholders.
QString PercentText(const QString& caption, int percent)
{
    return caption + QStringLiteral("%1%").arg(percent);
}

RadiusProgressBar* MakeLoadBar(const QString& colour, QWidget* parent)
{
    auto* bar = new RadiusProgressBar(parent);
    bar->setFixedSize(243, 6);
    bar->SetForegroundColor(QColor(colour));
    bar->SetBackgroundColor(QColor(QStringLiteral("#d4d4d4")));
    return bar;
}

// The layout has no parent yet; the addLayout call in BuildResultPage takes ownership.
QVBoxLayout* LoadColumn(QLabel* label, RadiusProgressBar* bar)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(15);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label);
    column->addWidget(bar);
    return column;
}

}  // namespace

ComputerTestWidget::ComputerTestWidget(QWidget* parent)
    : TestWidgetFrame(parent), page_stack_(new QStackedWidget), monitor_(new ResourceMonitorThread)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Has to come before the pages are built, because BuildCheckingPage reads this folder for its
    // animation.
    SetSkinDirPath(DeviceTestFolder());
    // While this constructor runs, overrides of a derived class cannot be reached. That is why
    // StudentComputerTestWidget builds its pages again in its own constructor.
    ComputerTestWidget::InitResultPage();
    ComputerTestWidget::InitCheckingPage();
    // The order must agree with kCheckingPage and kResultPage, which are used as indexes into this
    // stack.
    page_stack_->addWidget(GetCheckingPage());
    page_stack_->addWidget(GetResultPage());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page_stack_);

    // Samples are taken on the monitor's thread and shown here.
    monitor_->SetInterval(kMonitorIntervalSeconds);
    // Queued delivery runs the slots in this widget's thread, as widgets must not be touched from
    // the sampling thread. The monitor itself is not started until OnComputerChecking.
    connect(monitor_, &ResourceMonitorThread::ProcessorUsagePercent, this,
            &ComputerTestWidget::OnProcessorPercent, Qt::QueuedConnection);
    connect(monitor_, &ResourceMonitorThread::PhysicalMemoryUsagePercent, this,
            &ComputerTestWidget::OnRamPercent, Qt::QueuedConnection);
}

ComputerTestWidget::~ComputerTestWidget()
{
    // The order matters: ask the thread to end, wait until it has, then delete it. Destroying a
    // QThread that is still running aborts the program. If it was never started, wait returns at
    // once. The monitor has no parent, so nothing else deletes it.
    monitor_->SetExit(true);
    monitor_->wait();
    delete monitor_;
}

ComputerTestWidget::Look ComputerTestWidget::TeacherLook()
{
    // The values are matched by position, so their order has to follow Look. The third one styles
    // the disk label as well as the memory label.
    return Look{
        QStringLiteral("QLabel{color:#5e85c8;}"),
        QStringLiteral("QLabel{color:#727a89;}"),
        QStringLiteral("QLabel{color:#727a89;}"),
        QStringLiteral("#5e85c8"),
        QStringLiteral("QPushButton{background-color:#5e85c8;color:#ffffff;border-radius:4px;}"
                       "QPushButton:hover{background-color:#7e9dd3;}QPushButton:pressed{background-color:#"
                       "4b6aa0;}"),
    };
}

void ComputerTestWidget::InitCheckingPage()
{
    BuildCheckingPage(TeacherLook());
}

void ComputerTestWidget::InitResultPage()
{
    BuildResultPage(TeacherLook());
}

void ComputerTestWidget::BuildCheckingPage(const Look& look)
{
    QFrame* page = GetCheckingPage();
    QLabel* label = MakePageLabel(QStringLiteral("正在检测电脑，请稍等几分钟："), FontManager::kFont12,
                                  look.checking_style, page);
    QLabel* animation = MakeCheckingAnimation(GetSkinDirPath() + QStringLiteral("checking.gif"), page);
    // Qt refuses a second layout on a widget that has one, so a page must be cleared before it is
    // built again.
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->setContentsMargins(30, 50, 20, 40);
}

// Stores the new labels and bars in the members, so samples and verdicts go to the page built
// last. The verdict and the two sampled labels stay blank until the first valid sample.
void ComputerTestWidget::BuildResultPage(const Look& look)
{
    QFrame* page = GetResultPage();
    verdict_icon_ = MakeVerdictIcon(FontManager::kFont16, page);
    verdict_label_ = MakePageLabel(QString(), FontManager::kFont16, QString(), page);
    verdict_label_->setWordWrap(true);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(40, 20, 50, 0);
    header->setSpacing(20);
    header->addWidget(verdict_icon_);
    header->addWidget(verdict_label_, 1);

    processor_label_ = MakePageLabel(QString(), FontManager::kFont12, look.processor_style, page);
    memory_label_ = MakePageLabel(QString(), FontManager::kFont12, look.memory_style, page);
    disk_label_ = MakePageLabel(QString(), FontManager::kFont12, look.memory_style, page);
    processor_bar_ = MakeLoadBar(look.bar_colour, page);
    memory_bar_ = MakeLoadBar(look.bar_colour, page);
    disk_bar_ = MakeLoadBar(look.bar_colour, page);
    disk_bar_->setStyleSheet(QStringLiteral("margin:0px;"));
    auto* columns = new QVBoxLayout;
    columns->setSpacing(20);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(LoadColumn(processor_label_, processor_bar_));
    columns->addLayout(LoadColumn(memory_label_, memory_bar_));
    columns->addLayout(LoadColumn(disk_label_, disk_bar_));
    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(0, 20, 0, 0);
    centring->setSpacing(0);
    centring->addStretch();
    centring->addLayout(columns);
    centring->addStretch();

    QPushButton* retry = MakePageButton(QStringLiteral("重新检测"), 80, 32, look.button_style, page);
    QPushButton* finish = MakePageButton(QStringLiteral("完成检测"), 80, 32, look.button_style, page);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->setContentsMargins(0, 30, 0, 30);
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(finish);
    buttons->addStretch();
    // Finishing only passes the click on, so signal is joined to signal. Retrying goes through a
    // slot because it must also bring back the waiting page.
    connect(finish, &QPushButton::clicked, this, &ComputerTestWidget::SigFinishCheck);
    connect(retry, &QPushButton::clicked, this, &ComputerTestWidget::OnRetryCheck);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(centring);
    layout->addLayout(buttons);
    layout->addStretch();

    // The disk is read once; it is not refreshed afterwards.
    const int disk = DiskUsageWinImpl().GetDiskUsageSpacePercentage();
    // Building the page again reads the disk again.
    disk_label_->setText(PercentText(QStringLiteral("磁盘占用："), disk));
    disk_bar_->SetProgress(static_cast<float>(disk / 100.0));
}

// Both Init functions must follow, since the label and bar members get new widgets only from
// BuildResultPage.
void ComputerTestWidget::ClearPages()
{
    ClearPage(GetResultPage());
    ClearPage(GetCheckingPage());
}

// On a retry the monitor is usually still running; then only the page changes, and the next valid
// sample switches back to the results.
void ComputerTestWidget::OnComputerChecking()
{
    page_stack_->setCurrentIndex(kCheckingPage);
    if (!monitor_->isRunning())
        monitor_->start();
}

// The percentages are not used here, as ShowSample has already written them to the labels and
// bars.
void ComputerTestWidget::OnComputerChecked(bool ok, int /*cpu_percent*/, int /*mem_percent*/,
                                           int /*disk_percent*/)
{
    ShowVerdict(ok,
                QStringLiteral("QPushButton{border:0px;width:44px;height:44px;background-image:url(%1);}"),
                GetSkinDirPath() + (ok ? QStringLiteral("notify_ok.png") : QStringLiteral("notify_warn.png")),
                QStringLiteral("QLabel{margin:0px;color:%1;}"),
                ok ? QStringLiteral("#5e85c8") : QStringLiteral("#da7194"));
}

// Both templates take exactly one value, so a single arg call is enough and a "%1" in the image
// path is not expanded. SigTestResult goes out on every call, so receivers must cope with repeated
// results.
void ComputerTestWidget::ShowVerdict(bool ok, const QString& icon_style, const QString& image,
                                     const QString& label_style, const QString& colour)
{
    verdict_icon_->setStyleSheet(icon_style.arg(image));
    verdict_label_->setStyleSheet(label_style.arg(colour));
    verdict_label_->setText(ok ? QStringLiteral("您的电脑运行情况良好。")
                               : QStringLiteral("您的电脑运行状态较差，请关闭一些程序，提高电脑性能。"));
    // The two texts differ in length and the label wraps, so its size is worked out again.
    verdict_label_->adjustSize();
    emit SigTestResult(ok, QString());
}

void ComputerTestWidget::OnFinishCheck()
{
    emit SigFinishCheck();
}

void ComputerTestWidget::OnRetryCheck()
{
    // Directly connected slots run before the waiting page comes back.
    emit SigRetryCheck();
    OnComputerChecking();
}

void ComputerTestWidget::OnProcessorPercent(int percent)
{
    ShowSample(percent, QStringLiteral("CPU占用："), processor_label_, processor_bar_);
}

void ComputerTestWidget::OnRamPercent(int percent)
{
    ShowSample(percent, QStringLiteral("内存占用："), memory_label_, memory_bar_);
}

// A rejected sample changes nothing, so the waiting page stays until the first valid one. For
// example, -1 turns into 4294967295 and is dropped, while 0 and 100 are both accepted.
void ComputerTestWidget::ShowSample(int percent, const QString& caption, QLabel* label,
                                    RadiusProgressBar* bar)
{
    // Read as unsigned: negative values are out of range as well.
    if (static_cast<unsigned>(percent) > 100u)
        return;
    page_stack_->setCurrentIndex(kResultPage);
    label->setText(PercentText(caption, percent));
    // The bar takes a fraction, 45 becoming 0.45. Dividing by 100.0 matters: the integer division
    // 45 / 100 would give 0.
    bar->SetProgress(static_cast<float>(percent / 100.0));
    OnComputerChecked(true);
}

StudentComputerTestWidget::StudentComputerTestWidget(QWidget* parent) : ComputerTestWidget(parent)
{
    SetSkinDirPath(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/"));
    // The base constructor has already filled both pages with the teacher look, so they are
    // emptied before being rebuilt.
    ClearPages();
    StudentComputerTestWidget::InitResultPage();
    StudentComputerTestWidget::InitCheckingPage();
}

ComputerTestWidget::Look StudentComputerTestWidget::StudentLook()
{
    return Look{
        QStringLiteral("QLabel { color:#7b6a6d; }"),
        QStringLiteral("QLabel { color:#7b6a6d; }"),
        QStringLiteral("QLabel { color:#727a89; }"),
        QStringLiteral("#e46273"),
        QStringLiteral("QPushButton {  background-color:#e94f63;  color:#ffffff;  border-radius: 4px;}"
                       "QPushButton:hover {  background-color:#ed7282;}QPushButton:pressed {  "
                       "background-color:#bd3748;}"),
    };
}

void StudentComputerTestWidget::InitCheckingPage()
{
    BuildCheckingPage(StudentLook());
}

void StudentComputerTestWidget::InitResultPage()
{
    BuildResultPage(StudentLook());
}

void StudentComputerTestWidget::OnComputerChecked(bool ok, int /*cpu_percent*/, int /*mem_percent*/,
                                                  int /*disk_percent*/)
{
    // The icons come from the "stu" subfolder. The folder set with SetSkinDirPath stays the shared
    // one, because the waiting animation is loaded from there.
    const QString folder =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/DeviceTestForm/stu/");
    ShowVerdict(
        ok,
        QStringLiteral("QPushButton {  border:0px;  width:44px;  height:44px;  background-image:url(%1);}"),
        folder + (ok ? QStringLiteral("notify_ok.png") : QStringLiteral("notify_warn.png")),
        QStringLiteral("QLabel {  margin:0px;  color:%1;}"),
        ok ? QStringLiteral("#7b6a6d") : QStringLiteral("#e46273"));
}

}  // namespace velqo
