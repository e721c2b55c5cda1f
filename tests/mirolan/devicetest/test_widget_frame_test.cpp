#include "mirolan/devicetest/computer_test_widget.h"
#include "mirolan/devicetest/network_check_widget.h"
#include "mirolan/devicetest/test_widget_frame.h"
#include "tests/mirolan/devicetest/recording_engine.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqo {
namespace {

// A page that fills its inner pages with one label each and can be rebuilt
// as a variant would.
class LabelledPage : public TestWidgetFrame {
public:
    LabelledPage()
    {
        InitCheckingPage();
        InitResultPage();
    }
    void Rebuild()
    {
        ClearPage(GetCheckingPage());
        ClearPage(GetResultPage());
    }

protected:
    void InitCheckingPage() override { Fill(GetCheckingPage(), "checking"); }
    void InitResultPage() override { Fill(GetResultPage(), "result"); }

private:
    static void Fill(QFrame* page, const char* text)
    {
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(text, page));
    }
};

TEST(TestWidgetFrame, TheLastVerdictWins)
{
    LabelledPage page;
    EXPECT_FALSE(page.IsTestOk());
    emit page.SigTestResult(true, QString());
    EXPECT_TRUE(page.IsTestOk());
    emit page.SigTestResult(false, QString());
    EXPECT_FALSE(page.IsTestOk());
    EXPECT_EQ(page.GetCheckingPage()->styleSheet(), "QFrame {  margin:0px;  background:#ffffff;}");
    EXPECT_EQ(page.GetResultPage()->styleSheet(), "QFrame {  margin:0px;  background:#ffffff;}");
}

TEST(TestWidgetFrame, AVariantEmptiesThePagesLayoutsIncluded)
{
    LabelledPage page;
    QPointer<QLabel> label = page.GetCheckingPage()->findChild<QLabel*>();
    ASSERT_FALSE(label.isNull());
    page.Rebuild();
    EXPECT_TRUE(label.isNull());
    EXPECT_EQ(page.GetCheckingPage()->layout(), nullptr);
    EXPECT_TRUE(page.GetResultPage()->children().isEmpty());
}

TEST(TestWidgetFrame, PagesNeverStackedAreFreedWithTheFrame)
{
    QPointer<QFrame> checking;
    {
        LabelledPage page;
        checking = page.GetCheckingPage();
        EXPECT_EQ(checking->parent(), nullptr);
    }
    EXPECT_TRUE(checking.isNull());
}

TEST(NetworkCheckWidget, StartingAnnouncesItselfEveryTimeButProbesOnce)
{
    test::RecordingEngine engine;
    for (bool student : {false, true}) {
        std::unique_ptr<NetworkCheckWidget> page(student ? new StudentNetworkTestWidget
                                                         : new NetworkCheckWidget);
        EXPECT_EQ(page->GetPageStack()->count(), 3);
        EXPECT_TRUE(page->GetSkinDirPath().endsWith(student ? "/default/DeviceTestForm/stu/"
                                                            : "/default/DeviceTestForm/"));
        QSignalSpy rechecks(page.get(), &NetworkCheckWidget::SigReCheck);
        const int probes = engine.Count("NetworkTest(true)");
        page->StartNetworkCheck();
        page->StartNetworkCheck();
        EXPECT_EQ(rechecks.count(), 2);
        EXPECT_EQ(engine.Count("NetworkTest(true)"), probes + 1);
        EXPECT_TRUE(page->IsChecking());
        page->OnNetworkCheckOk();
        EXPECT_EQ(page->GetPageStack()->currentIndex(), 1);
        EXPECT_TRUE(page->IsTestOk());
        page->StartNetworkCheck();
        EXPECT_EQ(engine.Count("NetworkTest(true)"), probes + 2);
        page->OnNetworkCheckError();
        EXPECT_EQ(page->GetPageStack()->currentIndex(), 2);
        EXPECT_FALSE(page->IsTestOk());
    }
}

TEST(ComputerTestWidget, RetryAndFinishAreSignalsOfTheirOwn)
{
    for (bool student : {false, true}) {
        std::unique_ptr<ComputerTestWidget> page(student ? new StudentComputerTestWidget
                                                         : new ComputerTestWidget);
        QSignalSpy retries(page.get(), &ComputerTestWidget::SigRetryCheck);
        QSignalSpy finishes(page.get(), &ComputerTestWidget::SigFinishCheck);
        page->OnComputerChecked(true);
        EXPECT_EQ(page->GetPageStack()->currentIndex(), 1);
        page->OnRetryCheck();
        EXPECT_EQ(retries.count(), 1);
        EXPECT_EQ(page->GetPageStack()->currentIndex(), 0);
        page->OnFinishCheck();
        EXPECT_EQ(finishes.count(), 1);
    }
}

}  // namespace
}  // namespace velqo
