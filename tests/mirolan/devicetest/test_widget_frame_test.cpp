/*
 * Checks the base frame of the device-test pages: how it keeps the verdict, how its two inner
 * pages are emptied and who frees them. A small subclass puts a label into both pages, so there is
 * something to see vanish. QPointer turns null when its object is deleted and serves as the probe
 * for lifetime.
 */
#include "mirolan/devicetest/test_widget_frame.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velqo {
namespace {

// A page that fills its inner pages with one label each and can be rebuilt
// as a variant would.
class LabelledPage : public TestWidgetFrame {
public:
    LabelledPage()
    {
        // Within this constructor the calls reach the overrides below; from the base constructor
        // they would not.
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
        // A widget that already has a layout does not accept a second one, so ClearPage has to
        // remove the layout before a page can be filled again.
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(text, page));
    }
};

TEST(TestWidgetFrame, TheLastVerdictWins)
{
    LabelledPage page;
    EXPECT_FALSE(page.IsTestOk());
    // The frame takes its verdict from its own signal, so emitting it here is enough to change
    // IsTestOk.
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
    // No event loop has run since Rebuild, so the label was deleted at once and not later.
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
        // Without a parent, Qt's ownership does not free this page; the frame has to do so itself.
        EXPECT_EQ(checking->parent(), nullptr);
    }
    EXPECT_TRUE(checking.isNull());
}

}  // namespace
}  // namespace velqo
