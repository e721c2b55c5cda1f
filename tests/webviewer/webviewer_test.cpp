// The browser program's parts: the relogin request, the window variant and
// size rules, and the two title bars.
#include "libuiparts/image_push_button.h"
#include "tests/support/test_environment.h"
#include "webviewer/browser_window.h"
#include "webviewer/toolbar_widget.h"
#include "webviewer/web_browser_widget_ex.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace velqo::test {
namespace {

TEST(WebBrowserWidgetExTest, OnlyANumericRequestType28AsksForANewLogin)
{
    struct Case {
        const char* request;
        int relogins;
    };
    // A JSON number has no separate integer type, so 28.0 equals 28 and is accepted, while 28.5 is
    // not rounded down. The other refusals are a quoted 28, another key, a root that is no object,
    // an object without its closing brace, and empty text.
    const Case cases[] = {
        {R"({"requesttype":28})", 1},
        {R"({"requesttype":28.0,"other":"x"})", 1},
        {R"({ "requesttype" : 28 })", 1},
        {R"({"requesttype":"28"})", 0},
        {R"({"requesttype":27})", 0},
        {R"({"requesttype":28.5})", 0},
        {R"({"type":28})", 0},
        {R"([{"requesttype":28}])", 0},
        {R"("28")", 0},
        {"28", 0},
        {R"({"requesttype":28)", 0},
        {"", 0},
    };
    // The inner parentheses are needed: without them the line would declare a function named
    // widget instead of creating one.
    WebBrowserWidgetEx widget((QString()));
    for (const Case& c : cases) {
        // A new spy for each row starts again at zero, so a signal from an earlier row is not
        // counted twice.
        QSignalSpy relogin(&widget, &WebBrowserWidgetEx::SigRelogin);
        // The answer to the page is empty for accepted and refused requests alike; the signal is
        // what tells them apart.
        EXPECT_TRUE(widget.Invoke(QString::fromUtf8(c.request)).isEmpty());
        EXPECT_EQ(relogin.count(), c.relogins) << c.request;
    }
}

TEST(BrowserWindowRulesTest, StudentUrlAndWindowSize)
{
    EXPECT_TRUE(IsStudentUrl(QStringLiteral("https://h.test/reset?userType=student&x=1")));
    // The mark is also found behind "#", where it is not part of the query. Key and value are both
    // matched with their case, as the next two addresses show.
    EXPECT_TRUE(IsStudentUrl(QStringLiteral("https://h.test/a#userType=student")));
    EXPECT_FALSE(IsStudentUrl(QStringLiteral("https://h.test/reset?userType=Student")));
    EXPECT_FALSE(IsStudentUrl(QStringLiteral("https://h.test/reset?usertype=student")));
    EXPECT_FALSE(IsStudentUrl(QStringLiteral("https://h.test/reset")));

    // The window is 1069 by 605, and each side is cut to the available size by itself. At 1920 by
    // 500 the width stays 1069 and only the height drops to 500; at 1024 by 600 both sides are
    // cut.
    EXPECT_EQ(BrowserWindowSize(QSize(1280, 720)), QSize(1069, 605));
    EXPECT_EQ(BrowserWindowSize(QSize(1024, 600)), QSize(1024, 600));
    EXPECT_EQ(BrowserWindowSize(QSize(1920, 500)), QSize(1069, 500));
}

// Title bars reading their pictures from a skin folder of the test's own.
template <typename Bar>
class SkinnedBar : public Bar {
public:
    // The base is constructed before folder_ and before the override takes effect, so the pictures
    // can be looked up in this folder only after construction. The tests therefore call
    // InitializeWindow() as a separate step.
    explicit SkinnedBar(const QString& folder) : folder_(folder) {}
    QString GetApplicationDirPath() override { return folder_; }

private:
    QString folder_;
};

void WritePicture(const QString& path, const QSize& size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is filled before saving. The tests look at the
    // size, not at the colour.
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path));
}

// Lays out a small skin with a different size for each picture, so that a size read back from a
// bar tells which file it loaded. Files the bars may want beyond these four are left out.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestEnvironment::MakeFolder(QStringLiteral("toolbar_%1").arg(++round_));
        const QString teacher = folder_ + QStringLiteral("/skins/default/MainWindow");
        WritePicture(teacher + QStringLiteral("/title_bk.png"), QSize(300, 36));
        WritePicture(teacher + QStringLiteral("/close_normal.png"), QSize(24, 24));
        WritePicture(teacher + QStringLiteral("/student/title_bk.png"), QSize(300, 44));
        WritePicture(teacher + QStringLiteral("/student/logo.png"), QSize(120, 40));
    }
    QString folder_;
    static int round_;
};

int ToolbarTest::round_ = 0;

TEST_F(ToolbarTest, TeacherBarIsBlueAndAsHighAsItsPicture)
{
    SkinnedBar<ToolbarWidget> bar(folder_);
    ASSERT_TRUE(bar.InitializeWindow());
    EXPECT_EQ(bar.background().color(), QColor(94, 133, 200, 255));
    EXPECT_EQ(bar.picture().size(), QSize(300, 36));
    // The height follows the background picture, 300 by 36 here, so another skin gives another
    // height.
    EXPECT_EQ(bar.height(), 36);

    auto buttons = bar.findChildren<QAbstractButton*>();
    // All three buttons must exist although the skin folder holds a picture for just the close
    // button.
    ASSERT_EQ(buttons.size(), 3);
    QSignalSpy reload(&bar, &ToolbarWidget::SigReloadWebPage);
    QSignalSpy minimize(&bar, &ToolbarWidget::SigMinimizeWidget);
    QSignalSpy close(&bar, &ToolbarWidget::SigCloseWidget);
    // Laid out left to right: reload, minimise, close.
    std::sort(buttons.begin(), buttons.end(), [&bar](QAbstractButton* a, QAbstractButton* b) {
        return bar.layout()->indexOf(a) < bar.layout()->indexOf(b);
    });
    buttons[0]->click();
    EXPECT_EQ(reload.count(), 1);
    buttons[1]->click();
    EXPECT_EQ(minimize.count(), 1);
    buttons[2]->click();
    EXPECT_EQ(close.count(), 1);
    for (QAbstractButton* button : buttons) {
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_NE(dynamic_cast<ImagePushButton*>(button), nullptr);
    }
}

TEST_F(ToolbarTest, StudentBarIsDarkSixtyHighWithTheLogo)
{
    SkinnedBar<ToolbarWidget2> bar(folder_);
    ASSERT_TRUE(bar.InitializeWindow());
    EXPECT_EQ(bar.background().color(), QColor(73, 66, 67, 255));
    // 120 by 40 is the logo; the student background is 300 by 44. The height of 60 below matches
    // neither picture, so this bar does not take its height from them as the teacher's does.
    EXPECT_EQ(bar.picture().size(), QSize(120, 40));
    EXPECT_EQ(bar.height(), 60);
    EXPECT_EQ(bar.layout()->contentsMargins(), QMargins(0, 0, 20, 0));
}

TEST_F(ToolbarTest, MissingPicturesDrawNothingAndFailNothing)
{
    SkinnedBar<ToolbarWidget> bar(folder_ + QStringLiteral("/nowhere"));
    ASSERT_TRUE(bar.InitializeWindow());
    EXPECT_TRUE(bar.picture().isNull());
    EXPECT_EQ(bar.height(), 0);
    // With height 0 there would be nothing to paint. The bar gets a real area so that grab() runs
    // its painting with the null picture.
    bar.resize(200, 10);
    bar.grab();
}

}  // namespace
}  // namespace velqo::test
