// The computer page: processor and memory samples from the resource monitor
// (queued from its thread), the disk figure read once, the verdict.
#include "hostprobe/resource_monitor_thread.h"
#include "libuiparts/radius_progress_bar.h"
#include "mirolan/devicetest/computer_test_widget.h"
#include "tests/mirolan/devicetest/page_controls.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

namespace velqo {
namespace {

using test::ButtonWithText;
using test::LabelWithText;
using test::WaitUntil;

// Both looks are handled through the base type, so one test body can serve teacher and student.
// Deleting through that type works because QObject's destructor is virtual.
std::unique_ptr<ComputerTestWidget> Make(bool student)
{
    return std::unique_ptr<ComputerTestWidget>(student ? new StudentComputerTestWidget
                                                       : new ComputerTestWidget);
}

// One sample and what the page should show for it. For a refused sample the text and progress
// describe the untouched page.
struct SampleCase {
    int percent;
    bool shown;
    const char* text;
    float progress;
};

// Runs the same five samples through the processor and the memory slot. The limits are inclusive:
// 0 and 100 are shown, -1 and 101 are dropped without a signal or a page change.
TEST(ComputerPage, ASampleOutsideZeroToHundredChangesNothingAndAnyOtherGivesTheGoodVerdict)
{
    // Progress is the percentage as a fraction, so 37 becomes 0.37 and 100 fills the bar.
    const SampleCase cases[] = {
        {-1, false, "", 0},     {101, false, "", 0},      {0, true, "0%", 0},
        {100, true, "100%", 1}, {37, true, "37%", 0.37f},
    };
    for (bool memory : {false, true}) {
        for (const SampleCase& c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(memory ? "memory" : "processor").arg(c.percent).toStdString());
            // A new page for each case, so a text or page left by an earlier sample cannot pass
            // for the result of this one.
            auto page = Make(false);
            QSignalSpy verdicts(page.get(), &TestWidgetFrame::SigTestResult);
            if (memory)
                page->OnRamPercent(c.percent);
            else
                page->OnProcessorPercent(c.percent);
            QLabel* label = memory ? page->GetMemoryLabel() : page->GetProcessorLabel();
            RadiusProgressBar* bar = memory ? page->GetMemoryBar() : page->GetProcessorBar();
            const QString caption = memory ? "内存占用：" : "CPU占用：";
            EXPECT_EQ(label->text(), c.shown ? caption + c.text : QString());
            EXPECT_FLOAT_EQ(bar->Progress(), c.progress);
            EXPECT_EQ(page->GetPageStack()->currentIndex(),
                      c.shown ? ComputerTestWidget::kResultPage : ComputerTestWidget::kCheckingPage);
            // Stops the test on a wrong count, because the lines below index the first verdict.
            ASSERT_EQ(verdicts.count(), c.shown ? 1 : 0);
            if (!c.shown)
                continue;
            EXPECT_TRUE(verdicts[0][0].toBool());
            EXPECT_EQ(verdicts[0][1].toString(), QString());
            EXPECT_EQ(page->GetVerdictLabel()->text(), "您的电脑运行情况良好。");
            // The other figure stays as it was.
            EXPECT_EQ((memory ? page->GetProcessorLabel() : page->GetMemoryLabel())->text(), QString());
        }
    }
}

// A poor verdict sets icon, text and colour but leaves the checking page up. The next valid sample
// then turns all of it to the good look, in either style.
TEST(ComputerPage, APoorVerdictHoldsUntilTheNextSample)
{
    struct LookCase {
        bool student;
        const char* warn_image;
        const char* warn_style;
        const char* ok_style;
    };
    // The styles are compared as whole strings, so the spaces in the student versions count too.
    const LookCase cases[] = {
        {false, "/default/DeviceTestForm/notify_warn.png", "QLabel{margin:0px;color:#da7194;}",
         "QLabel{margin:0px;color:#5e85c8;}"},
        {true, "/default/DeviceTestForm/stu/notify_warn.png", "QLabel {  margin:0px;  color:#e46273;}",
         "QLabel {  margin:0px;  color:#7b6a6d;}"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.student ? "student" : "teacher");
        auto page = Make(c.student);
        QSignalSpy verdicts(page.get(), &TestWidgetFrame::SigTestResult);
        page->OnComputerChecked(false);
        EXPECT_TRUE(page->GetVerdictIcon()->styleSheet().contains(c.warn_image))
            << page->GetVerdictIcon()->styleSheet().toStdString();
        EXPECT_EQ(page->GetVerdictLabel()->text(), "您的电脑运行状态较差，请关闭一些程序，提高电脑性能。");
        EXPECT_EQ(page->GetVerdictLabel()->styleSheet(), c.warn_style);
        EXPECT_FALSE(page->IsTestOk());
        // The verdict alone turns no page.
        EXPECT_EQ(page->GetPageStack()->currentIndex(), ComputerTestWidget::kCheckingPage);

        page->OnProcessorPercent(12);
        EXPECT_EQ(page->GetVerdictLabel()->styleSheet(), c.ok_style);
        // Only the file name contains "warn", so the expected picture becomes notify_ok.png in the
        // same folder.
        EXPECT_TRUE(
            page->GetVerdictIcon()->styleSheet().contains(QString(c.warn_image).replace("warn", "ok")));
        EXPECT_TRUE(page->IsTestOk());
        // One signal came from the poor verdict and one from the sample, in that order.
        ASSERT_EQ(verdicts.count(), 2);
        EXPECT_FALSE(verdicts[0][0].toBool());
        EXPECT_TRUE(verdicts[1][0].toBool());
    }
}

// Covers the monitor's life: built idle with the page, started by OnComputerChecking, kept running
// through a retry and ended with the page.
TEST(ComputerPage, TheMonitorStartsOnceAndItsSamplesArriveQueued)
{
    auto page = Make(false);
    EXPECT_FALSE(page->GetMonitor()->isRunning());
    EXPECT_EQ(page->GetMonitor()->GetInterval(), 1);
    page->OnComputerChecking();
    EXPECT_TRUE(page->GetMonitor()->isRunning());
    EXPECT_EQ(page->GetPageStack()->currentIndex(), ComputerTestWidget::kCheckingPage);
    // The monitor's first pair comes at once.
    ASSERT_TRUE(WaitUntil([&] {
        // Both labels are waited for, since each figure is delivered by its own call and one may
        // arrive first.
        return !page->GetProcessorLabel()->text().isEmpty() && !page->GetMemoryLabel()->text().isEmpty();
    }));
    // The figures depend on the machine, so only the form of the text is checked.
    const QRegularExpression processor("^CPU占用：(\\d+)%$");
    const QRegularExpression memory("^内存占用：(\\d+)%$");
    EXPECT_TRUE(processor.match(page->GetProcessorLabel()->text()).hasMatch());
    EXPECT_TRUE(memory.match(page->GetMemoryLabel()->text()).hasMatch());
    EXPECT_EQ(page->GetPageStack()->currentIndex(), ComputerTestWidget::kResultPage);
    EXPECT_TRUE(page->IsTestOk());

    // Retrying shows the checking page until the next sample; the monitor
    // keeps running.
    QSignalSpy retries(page.get(), &ComputerTestWidget::SigRetryCheck);
    // Samples arrive through the event loop, which the test does not run between this click and
    // the page check. A waiting sample therefore cannot turn the page back too early.
    ButtonWithText(page->GetResultPage(), "重新检测")->click();
    EXPECT_EQ(retries.count(), 1);
    EXPECT_EQ(page->GetPageStack()->currentIndex(), ComputerTestWidget::kCheckingPage);
    EXPECT_TRUE(page->GetMonitor()->isRunning());
    // Feeds a sample directly instead of waiting for the monitor's next one.
    page->OnProcessorPercent(5);
    EXPECT_EQ(page->GetPageStack()->currentIndex(), ComputerTestWidget::kResultPage);

    // Destroying the page ends the monitor within its sleep.
    QPointer<ResourceMonitorThread> monitor = page->GetMonitor();
    QElapsedTimer clock;
    clock.start();
    page.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(monitor.isNull());
}

// The button and a direct call to OnFinishCheck must each emit the signal once, which makes two.
TEST(ComputerPage, FinishingIsASignalOfItsOwn)
{
    auto page = Make(true);
    QSignalSpy finishes(page.get(), &ComputerTestWidget::SigFinishCheck);
    ButtonWithText(page->GetResultPage(), "完成检测")->click();
    page->OnFinishCheck();
    EXPECT_EQ(finishes.count(), 2);
}

// No check is started here, so the figure has to be there as soon as the constructor returns.
TEST(ComputerPage, TheDiskFigureIsReadWhenThePageIsBuilt)
{
    for (bool student : {false, true}) {
        SCOPED_TRACE(student ? "student" : "teacher");
        auto page = Make(student);
        // The true disk figure is unknown to the test, so it is read back from the label and used
        // to check the bar: "42%" must go with a progress of 0.42.
        const QRegularExpressionMatch disk =
            QRegularExpression("^磁盘占用：(\\d+)%$").match(page->GetDiskLabel()->text());
        ASSERT_TRUE(disk.hasMatch()) << page->GetDiskLabel()->text().toStdString();
        const int percent = disk.captured(1).toInt();
        EXPECT_LE(percent, 100);
        EXPECT_FLOAT_EQ(page->GetDiskBar()->Progress(), static_cast<float>(percent / 100.0));
    }
}

// Compares the fixed look of both variants: style strings, pictures, sizes and the number of
// labels.
TEST(ComputerPage, TheTeacherAndStudentLooks)
{
    struct LookCase {
        bool student;
        const char* checking_style;
        const char* processor_style;
        const char* button_colour;
    };
    const LookCase cases[] = {
        {false, "QLabel{color:#5e85c8;}", "QLabel{color:#727a89;}", "background-color:#5e85c8;"},
        {true, "QLabel { color:#7b6a6d; }", "QLabel { color:#7b6a6d; }", "background-color:#e94f63;"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.student ? "student" : "teacher");
        auto page = Make(c.student);
        // Both pages take their pictures from the teacher's folder.
        EXPECT_TRUE(page->GetSkinDirPath().endsWith("/default/DeviceTestForm/"));
        EXPECT_EQ(page->GetPageStack()->count(), 2);
        // The label is looked up by its caption, so a changed text fails at the null check before
        // the style is read.
        QLabel* checking = LabelWithText(page->GetCheckingPage(), "正在检测电脑，请稍等几分钟：");
        ASSERT_NE(checking, nullptr);
        EXPECT_EQ(checking->styleSheet(), c.checking_style);
        QMovie* movie = page->GetCheckingPage()->findChild<QMovie*>();
        ASSERT_NE(movie, nullptr);
        // Only the end of the path is compared, because the folder above the skins depends on
        // where the program runs.
        EXPECT_TRUE(movie->fileName().endsWith("/default/DeviceTestForm/checking.gif"));
        EXPECT_EQ(page->GetProcessorLabel()->styleSheet(), c.processor_style);
        // The student's memory label keeps the teacher's colour and differs only in spacing, while
        // the student's processor label has a colour of its own.
        EXPECT_EQ(page->GetMemoryLabel()->styleSheet(),
                  c.student ? "QLabel { color:#727a89; }" : "QLabel{color:#727a89;}");
        EXPECT_EQ(page->GetDiskBar()->styleSheet(), "margin:0px;");
        EXPECT_EQ(page->GetProcessorBar()->size(), QSize(243, 6));
        for (const char* text : {"重新检测", "完成检测"}) {
            QAbstractButton* button = ButtonWithText(page->GetResultPage(), text);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->styleSheet().contains(c.button_colour));
            EXPECT_EQ(button->size(), QSize(80, 32));
        }
        // The variant's pages hold only its own controls.
        EXPECT_EQ(page->GetResultPage()->findChildren<QLabel*>().size(), 4);
        // The search goes down through all nested widgets, so a label left over from the other
        // look would raise the count.
        EXPECT_EQ(page->GetCheckingPage()->findChildren<QLabel*>().size(), 2);
    }
}

}  // namespace
}  // namespace velqo
