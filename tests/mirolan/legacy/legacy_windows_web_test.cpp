// The windows of the older shell: the web-mail window with its title bar
// and enterprise link, and the tool strip.
#include "mirolan/legacy/main_widget.h"
#include "mirolan/legacy/tool_widget.h"

#include "mirolan/window/title_widget.h"

#include "libuiparts/label.h"

#include "libpagehost/web_browser_widget.h"

#include "tests/support/http_stub.h"
#include "tests/support/wait_until.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Stands in for the desktop's browser for https addresses while it lives, so the test can read
// what the window asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt looks the slot up by its name at run time, so renaming Open or taking it out of the slots
    // breaks this without a compile error.
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "Open"); }
    // Handlers are registered for the whole process, so the scheme is given back before other
    // tests run.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

TEST(LegacyMainWidgetTest, ShowsItsPageUnderTheTitleBarAndOpensTheEnterpriseSite)
{
    test::HttpStub stub;
    test::HttpReply page;
    page.body = "<html><body>mail</body></html>";
    page.headers = {{"Content-Type", "text/html"}};
    stub.On("/mail", page);
    MainWidget window(nullptr, stub.Url("/mail"));
    EXPECT_EQ(window.size(), QSize(920, 560));
    EXPECT_TRUE(window.hasMouseTracking());
    EXPECT_EQ(window.GetTitle()->parentWidget(), &window);
    window.show();
    // The page loads asynchronously. A failed wait ends the test here, because the checks below
    // expect the loaded window.
    ASSERT_TRUE(test::WaitUntil([&] { return window.GetWebView()->url() == stub.Url("/mail"); }, 20000));
    EXPECT_LT(window.GetTitle()->geometry().top(), window.GetWebView()->geometry().top());
    // The title bar begins inside the shadow margin, not at the window's edge.
    EXPECT_EQ(window.GetTitle()->geometry().left(), window.shadowWidth());

    // One event object is sent twice: the first double click maximises the window, the second
    // restores it. The state may change late, so both are polled.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &twice);
    EXPECT_TRUE(test::WaitUntil([&] { return window.isMaximized(); }, 2000));
    QCoreApplication::sendEvent(&window, &twice);
    EXPECT_TRUE(test::WaitUntil([&] { return !window.isMaximized(); }, 2000));

    // The signature goes into the address as it stands: 42 and 签名 give "?lvid=42&sign=签名", with no
    // percent encoding.
    EXPECT_EQ(MainWidget::EnterpriseManagerUrl(42, L"签名"),
              MainWidget::EnterpriseAddress() + "?lvid=42&sign=签名");
    UrlCatcher browser;
    window.SetEnterpriseAccount(7, L"abc");
    window.enterpriseManager();
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl(MainWidget::EnterpriseAddress() + "?lvid=7&sign=abc"));
    window.close();
}

TEST(LegacyToolWidgetTest, HoldsItsControlsAndRaisesNothing)
{
    ToolWidget strip;
    EXPECT_TRUE(strip.hasMouseTracking());
    EXPECT_EQ(strip.GetLabel()->parentWidget(), &strip);
    EXPECT_EQ(strip.findChildren<QPushButton*>().size(), 2);
    QSignalSpy minimise(&strip, &ToolWidget::sigMinWindow);
    // turnPage is overloaded. The spy watches the int signal, while the call below passes a
    // string.
    QSignalSpy pages(&strip, QOverload<int>::of(&ToolWidget::turnPage));
    strip.turnPage(QStringLiteral("2"));
    strip.ShowInfo(1);
    strip.UserStatusChanged(3);
    EXPECT_EQ(minimise.size(), 0);
    EXPECT_EQ(pages.size(), 0);
}

}  // namespace
}  // namespace velqo

#include "legacy_windows_web_test.moc"
