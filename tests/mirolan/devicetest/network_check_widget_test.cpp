// The network page: the engine's last-mile reports arrive from an engine
// thread, the first three of a test are averaged, the fourth ends it.
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "tests/mirolan/devicetest/page_controls.h"
#include "tests/mirolan/devicetest/recording_engine.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>
#include <thread>
#include <vector>

namespace velqo {
namespace {

using test::ButtonWithText;
using test::LabelWithText;
using test::WaitUntil;

// Reports as the engine gives them: on a thread of its own, through the
// process-wide device-test events; then the queued reports are let in.
void Report(const std::vector<int>& qualities)
{
    // The list is copied into the thread. Reporting from there makes the page receive reports
    // across threads, as it would from the engine.
    std::thread engine([qualities] {
        for (int quality : qualities)
            DeviceTestEngineEvents::GetInstance()->ReportNetworkTest(quality);
    });
    engine.join();
    // The condition is never true, so this waits out the full 20 ms while queued reports are
    // delivered. It must follow the join, when all reports have been made.
    WaitUntil([] { return false; }, 20);
}

// Holds the recording engine that outlives the pages: each test keeps its page in a local
// variable, so the page is gone before engine_ is. That order matters because a page calls the
// engine once more while being destroyed.
class NetworkPage : public ::testing::Test {
protected:
    std::unique_ptr<NetworkCheckWidget> Make(bool student)
    {
        // Both variants are handled through the base type. Deleting a student page through it
        // works because QWidget's destructor is virtual.
        return std::unique_ptr<NetworkCheckWidget>(student ? new StudentNetworkTestWidget
                                                           : new NetworkCheckWidget);
    }

    test::RecordingEngine engine_;
};

// One run of reports with the state expected afterwards. ok is compared only when verdicts is
// above zero, so its value in an unfinished case has no effect.
struct QualityCase {
    const char* name;
    std::vector<int> reports;
    int page;      // page shown afterwards
    int verdicts;  // verdicts emitted
    bool ok;       // the verdict, when there is one
};

TEST_F(NetworkPage, TheFirstThreeReportsAreAveragedAndTheFourthEndsTheTest)
{
    // The first three reports are summed and divided as integers, and an average of 2 passes while
    // 3 fails. For {3, 3, 2, 6} the sum is 8 and 8 / 3 gives 2, a pass, although the exact mean is
    // above 2. For {6, 2, 1, 0} it is 9 / 3 = 3, a failure. The fourth number, even 99, is left
    // out.
    const QualityCase cases[] = {
        {"excellent", {1, 1, 1, 1}, NetworkCheckWidget::kResultPage, 1, true},
        {"sum 9 average 3", {6, 2, 1, 0}, NetworkCheckWidget::kErrorPage, 1, false},
        {"sum 8 average 2 by integer division", {3, 3, 2, 6}, NetworkCheckWidget::kResultPage, 1, true},
        {"average 3", {3, 3, 3, 0}, NetworkCheckWidget::kErrorPage, 1, false},
        {"the fourth report only ends the test", {0, 0, 0, 99}, NetworkCheckWidget::kResultPage, 1, true},
        {"three reports only: still checking", {1, 1, 1}, NetworkCheckWidget::kCheckingPage, 0, false},
    };
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = Make(false);
        QSignalSpy verdicts(page.get(), &TestWidgetFrame::SigTestResult);
        // The engine's log runs on through all cases, including the switch-off from the previous
        // page's destruction, so only calls after this mark are compared.
        const size_t from = engine_.calls.size();
        page->StartNetworkCheck();
        Report(c.reports);
        EXPECT_EQ(page->GetPageStack()->currentIndex(), c.page);
        // Has to be an ASSERT, since the code below reads the first verdict, which does not exist
        // if none was emitted.
        ASSERT_EQ(verdicts.count(), c.verdicts);
        const bool finished = c.verdicts > 0;
        if (finished) {
            EXPECT_EQ(verdicts[0][0].toBool(), c.ok);
            EXPECT_EQ(verdicts[0][1].toString(), QString());
            EXPECT_EQ(page->IsTestOk(), c.ok);
        }
        // With only three reports the page has its full sum but still counts as checking, because
        // nothing has ended the test.
        EXPECT_EQ(page->IsChecking(), !finished);
        // The probe runs until the fourth report.
        const std::vector<std::string> expected =
            finished ? std::vector<std::string>{"NetworkTest(true)", "NetworkTest(false)"}
                     : std::vector<std::string>{"NetworkTest(true)"};
        EXPECT_EQ(engine_.Since(from), expected);
    }
}

TEST_F(NetworkPage, StartingAnnouncesItselfEveryTimeButProbesOncePerTest)
{
    auto page = Make(false);
    QSignalSpy rechecks(page.get(), &NetworkCheckWidget::SigReCheck);
    // The second start comes while the first test is still running: it emits SigReCheck again but
    // must not send another NetworkTest(true).
    page->StartNetworkCheck();
    page->StartNetworkCheck();
    EXPECT_EQ(rechecks.count(), 2);
    EXPECT_EQ(engine_.Count("NetworkTest(true)"), 1);

    // A finished test: the next start is a fresh test whose first report
    // resets the sum (6 + 6 + 6 from before would otherwise spoil it).
    Report({6, 6, 6, 6});
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kErrorPage);
    page->StartNetworkCheck();
    EXPECT_EQ(engine_.Count("NetworkTest(true)"), 2);
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kCheckingPage);
    // The sum is 1 + 2 + 1 = 4 and 4 / 3 gives 1, a pass. With the old 18 still in it, 22 / 3
    // would give 7 and the error page. The closing 9 does not count.
    Report({1, 2, 1, 9});
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kResultPage);
    EXPECT_TRUE(page->IsTestOk());
}

// If the late report were taken as the first of a new test, the page would be checking again, and
// the next start would be treated as a repeat that sends no probe. The count of 2 shows that the
// retry really reached the engine.
TEST_F(NetworkPage, AReportAfterTheEndOfATestIsIgnoredSoThatRetryingStartsANewOne)
{
    auto page = Make(false);
    page->StartNetworkCheck();
    // The probe's fifth report was on its way when the fourth switched it off.
    Report({1, 1, 1, 1, 5});
    EXPECT_FALSE(page->IsChecking());
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kResultPage);
    page->StartNetworkCheck();
    EXPECT_TRUE(page->IsChecking());
    EXPECT_EQ(engine_.Count("NetworkTest(true)"), 2);
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kCheckingPage);
}

TEST_F(NetworkPage, TheButtonsGoOnOrTestAgain)
{
    for (bool student : {false, true}) {
        SCOPED_TRACE(student ? "student" : "teacher");
        auto page = Make(student);
        QSignalSpy next(page.get(), &NetworkCheckWidget::SigNextCheck);
        QSignalSpy rechecks(page.get(), &NetworkCheckWidget::SigReCheck);
        QAbstractButton* result_next = ButtonWithText(page->GetResultPage(), "下一项");
        QAbstractButton* error_next = ButtonWithText(page->GetErrorPage(), "下一项");
        QAbstractButton* retry = ButtonWithText(page->GetErrorPage(), "重新检测");
        ASSERT_TRUE(result_next && error_next && retry);
        // No test has run yet, so the checking page is the current one. click() works on a button
        // that is not visible as long as it is enabled, which lets both pages be tried without
        // driving the stack.
        result_next->click();
        error_next->click();
        EXPECT_EQ(next.count(), 2);

        // The engine is shared by both rounds of the loop, so the count is taken as a base rather
        // than expected to be 1.
        const int probes = engine_.Count("NetworkTest(true)");
        // Called directly, so the retry is tried without feeding in four bad reports first.
        page->OnNetworkCheckError();
        retry->click();
        // The retry is queued.
        EXPECT_EQ(rechecks.count(), 0);
        EXPECT_TRUE(WaitUntil([&] { return rechecks.count() == 1; }));
        EXPECT_EQ(engine_.Count("NetworkTest(true)"), probes + 1);
        EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kCheckingPage);
    }
}

// The destructor sends NetworkTest(false) whether or not a test is running, so an idle page sends
// it too. The final report has no page to act on and passes simply by doing no harm.
TEST_F(NetworkPage, DestroyingThePageSwitchesTheProbeOff)
{
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "idle");
        auto page = Make(false);
        if (running)
            page->StartNetworkCheck();
        // Taken after the start, so that the running case does not see its own NetworkTest(true)
        // in the comparison.
        const size_t from = engine_.calls.size();
        page.reset();
        EXPECT_EQ(engine_.Since(from), std::vector<std::string>{"NetworkTest(false)"});
        // A report after the page has gone reaches nothing.
        Report({1});
    }
}

// Enters through the engine's callback interface instead of DeviceTestEngineEvents, which shows
// that the adapter passes its reports on to the page. The four reports of 2 average to 2, the
// highest average that still passes.
TEST_F(NetworkPage, ReportsOfTheClassroomsEngineAdapterReachThePage)
{
    auto page = Make(true);
    page->StartNetworkCheck();
    AvCallEngineCallback* adapter = AvCallEngineCallbackQtImpl::GetInstance();
    std::thread engine([adapter] {
        for (int quality : {2, 2, 2, 2})
            adapter->onLastmileQuality(quality);
    });
    engine.join();
    // The reports were made on another thread and reach the page only while events are processed,
    // so the end of the test is waited for.
    EXPECT_TRUE(WaitUntil([&] { return !page->IsChecking(); }));
    EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kResultPage);
    EXPECT_TRUE(page->IsTestOk());
}

// What differs between the two variants. The three style strings are compared whole, so spacing
// and semicolons count: the teacher's heading style has no semicolon after its colour and the
// student's has one.
struct LookCase {
    bool student;
    const char* folder;
    const char* checking_style;
    const char* result_style;
    const char* heading_style;
    const char* hint_colour;
    const char* button_colour;
};

TEST_F(NetworkPage, TheTeacherAndStudentLooks)
{
    const LookCase cases[] = {
        {false, "/default/DeviceTestForm/", "QLabel { color:#5e85c8; }",
         "QLabel {  margin-left:0px;  margin-right:0px;  color:#5e85c8;}",
         "QLabel {  margin-left:0px;  margin-right:0px;  color:#5e85c8}", "#da7194",
         "background-color:#5e85c8;"},
        {true, "/default/DeviceTestForm/stu/", "QLabel { color:#7b6a6d; }",
         "QLabel {  margin-left:0px;  margin-right:0px;  color:#7b6a6d;}",
         "QLabel {  margin-left:0px;  margin-right:0px;  color:#e46273;}", "#e46273",
         "background-color:#e94f63;"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.student ? "student" : "teacher");
        auto page = Make(c.student);
        EXPECT_TRUE(page->GetSkinDirPath().endsWith(c.folder));
        EXPECT_EQ(page->GetPageStack()->count(), 3);
        EXPECT_EQ(page->GetPageStack()->currentIndex(), NetworkCheckWidget::kCheckingPage);

        QLabel* checking = LabelWithText(page->GetCheckingPage(), "正在检测网络");
        ASSERT_NE(checking, nullptr);
        EXPECT_EQ(checking->styleSheet(), c.checking_style);
        // Both looks turn the teacher's animation.
        QMovie* movie = page->GetCheckingPage()->findChild<QMovie*>();
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->fileName().endsWith("/default/DeviceTestForm/checking.gif"))
            << movie->fileName().toStdString();

        QLabel* result = LabelWithText(page->GetResultPage(), "您的网络状态极佳。");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->styleSheet(), c.result_style);
        // The tick is a disabled push button without a name to search for, so it is found as the
        // button on the result page that is not enabled.
        QPushButton* ok_icon = nullptr;
        for (QPushButton* button : page->GetResultPage()->findChildren<QPushButton*>())
            if (!button->isEnabled())
                ok_icon = button;
        ASSERT_NE(ok_icon, nullptr);
        // The folder and file name are joined for the search because the teacher's folder is a
        // prefix of the student's. The folder alone would also match ".../stu/notify_ok.png".
        EXPECT_TRUE(ok_icon->styleSheet().contains(QString(c.folder) + "notify_ok.png"))
            << ok_icon->styleSheet().toStdString();
        EXPECT_TRUE(ButtonWithText(page->GetResultPage(), "下一项")->styleSheet().contains(c.button_colour));

        QLabel* heading = LabelWithText(page->GetErrorPage(), "您的网络有异常，可能是");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->styleSheet(), c.heading_style);
        QLabel* hint = LabelWithText(page->GetErrorPage(), "重新插拔网络接口");
        ASSERT_NE(hint, nullptr);
        // The hint is one rich-text label, and exactly two stretches of it carry the variant's
        // colour.
        EXPECT_EQ(hint->text().count(QString("<font color='%1'>").arg(c.hint_colour)), 2)
            << hint->text().toStdString();
        ASSERT_NE(LabelWithText(page->GetErrorPage(), "2.离路由器太远，可尝试移动路由器到电脑附近。"),
                  nullptr);
        EXPECT_TRUE(ButtonWithText(page->GetErrorPage(), "重新检测")->styleSheet().contains(c.button_colour));
        // The variant's pages hold only its own controls.
        EXPECT_EQ(page->GetErrorPage()->findChildren<QLabel*>().size(), 3);
        EXPECT_EQ(page->GetResultPage()->findChildren<QPushButton*>().size(), 2);
    }
}

}  // namespace
}  // namespace velqo
