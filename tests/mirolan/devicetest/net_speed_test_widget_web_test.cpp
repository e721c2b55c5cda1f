// The speed-test window on devserver's page (a server of the test's own on
// loopback): the page measures both directions against the server.
#include "libpagehost/qcef_web_view.h"
#include "libpagehost/web_browser_widget.h"
#include "libuiparts/image_push_button.h"
#include "mirolan/devicetest/net_speed_test_widget.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace velqo {
namespace {

using test::WaitUntil;

// Runs script in the page and returns its value. runJavaScript answers later through a callback,
// so this waits up to ten seconds, and gives an invalid QVariant if no answer came.
QVariant Evaluate(WebBrowserWidget* view, const QString& script)
{
    // Shared with the callback, which may still run after the wait has timed out and this function
    // has returned; a reference to a local would dangle then.
    auto answer = std::make_shared<std::pair<bool, QVariant>>();
    view->view()->browserWidget()->page()->runJavaScript(script, [answer](const QVariant& value) {
        *answer = {true, value};
    });
    WaitUntil([answer] { return answer->first; }, 10000);
    return answer->second;
}

TEST(NetSpeedTestWindow, ShowsDevserversPageUnderTheBarAndMeasuresBothWays)
{
    test::DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    NetSpeedTestWidget window(server.Url("/client/speed-test?seconds=0.1"), nullptr);
    window.show();
    EXPECT_EQ(window.size(), QSize(NetSpeedTestWidget::kWidth, NetSpeedTestWidget::kHeight));
    EXPECT_EQ(window.GetTitleWidget()->height(), 30);
    EXPECT_TRUE(window.GetTitleWidget()->GetSkinsDirPath().endsWith("/skins/default/MainWindow"));
    // The page meets the bar and takes all the height below it.
    QWidget* page_view = window.GetWebView()->view();
    // The layout may settle only after show(), so the position is polled. The 30 is the height of
    // the bar checked above.
    ASSERT_TRUE(WaitUntil([&] { return page_view->mapTo(&window, QPoint(0, 0)).y() == 30; }, 2000))
        << page_view->mapTo(&window, QPoint(0, 0)).y();
    // The point at y = height lies just past the view's last row, so it equals the window's height
    // when nothing is left below.
    EXPECT_EQ(page_view->mapTo(&window, QPoint(0, page_view->height())).y(), window.height());

    WebBrowserWidget* view = window.GetWebView();
    // The script gives an empty string until the page has defined speedTest, so early polls simply
    // compare unequal to "done".
    ASSERT_TRUE(WaitUntil(
        [&] { return Evaluate(view, "window.speedTest ? window.speedTest.state : ''").toString() == "done"; },
        20000))
        << Evaluate(view, "document.body.innerText").toString().toStdString();
    // A missing or non-numeric value converts to 0, so this also fails when the page stored no
    // figure.
    EXPECT_GT(Evaluate(view, "window.speedTest.download").toDouble(), 0);
    EXPECT_GT(Evaluate(view, "window.speedTest.upload").toDouble(), 0);
    const QString text = Evaluate(view, "document.body.innerText").toString();
    EXPECT_TRUE(text.contains("下载速度")) << text.toStdString();
    EXPECT_TRUE(text.contains("测速完成")) << text.toStdString();
    EXPECT_TRUE(server.Log().contains("/client/speed-test/download"));
    EXPECT_TRUE(server.Log().contains("/client/speed-test/upload"));

    // The bar's close button closes the window.
    window.GetTitleWidget()->GetCloseButton()->click();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace velqo
