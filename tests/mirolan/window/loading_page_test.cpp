// The local start page: it asks the page bridge for the home page's address
// (request type 100) and goes there.
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace velqo {
namespace {

using test::WaitUntil;

// Notes the page's requests instead of answering them.
class NotingHomePage : public HomePageWebWidget {
public:
    using HomePageWebWidget::HomePageWebWidget;
    // Nothing reaches the base class, so no page function is called in answer. The tests call it
    // themselves and so choose which address the page receives.
    QString Invoke(QString request) override
    {
        requests.append(request);
        return QString();
    }
    QStringList requests;
};

using LoadingPage = test::WindowTest;

TEST_F(LoadingPage, AsksForTheHomeAddressAndGoesThere)
{
    test::HttpStub stub;
    stub.On("/home", test::Page("<html><body>home</body></html>", "text/html"));
    // Each role has its own call for a start page address, and both have to ask and follow in the
    // same way.
    for (int role : {0, 1}) {
        NotingHomePage page(nullptr, MainWindow::StartPageAddress(role));
        page.resize(400, 300);
        page.show();
        // The page asks from its own script once it is loaded, so the request arrives some time
        // after show().
        ASSERT_TRUE(WaitUntil([&] { return !page.requests.isEmpty(); }, 30000)) << role;
        const QJsonObject request = QJsonDocument::fromJson(page.requests.first().toUtf8()).object();
        EXPECT_EQ(request.value("requesttype").toInt(), 100);
        const QString callback = request.value("jscallback").toString();
        // The name of the page function is taken from the request, so the page may rename it
        // without breaking this test.
        ASSERT_FALSE(callback.isEmpty());
        const QString home = stub.Url("/home") + "?token=t&isFirst=false&device=pc";
        page.callJavaScript(callback, home.toStdWString());
        // Compared whole, so the page has to keep the query with the token when it goes there.
        EXPECT_TRUE(WaitUntil([&] { return page.url() == home; }, 30000)) << page.url().toStdString();
    }
}

TEST_F(LoadingPage, FollowsOnlyAWebAddress)
{
    NotingHomePage page(nullptr, MainWindow::StartPageAddress(0));
    page.show();
    ASSERT_TRUE(WaitUntil([&] { return !page.requests.isEmpty(); }, 30000));
    const QString start = page.url();
    // Taken once and used for every call below; the page has to accept several answers to its one
    // request.
    const QString callback =
        QJsonDocument::fromJson(page.requests.first().toUtf8()).object().value("jscallback").toString();
    page.callJavaScript(callback, std::wstring(L"javascript:alert(1)"));
    page.callJavaScript(callback, std::wstring(L"file:///etc/passwd"));
    // A later request proves the page handled both events.
    page.callJavaScript(callback, std::wstring());
    // The good address comes last. Page functions run in the order they were called, so arriving
    // there shows that the refused ones did not stop the page from listening.
    test::HttpStub stub;
    stub.On("/home", test::Page("<html></html>", "text/html"));
    page.callJavaScript(callback, stub.Url("/home").toStdWString());
    ASSERT_TRUE(WaitUntil([&] { return page.url() == stub.Url("/home"); }, 30000));
    // The one navigation; the browser may also ask the server for an icon.
    const QList<test::CapturedRequest> requests = stub.Requests();
    // Counts requests for "/home" and ignores other paths, so an icon request does not spoil the
    // result.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const test::CapturedRequest& request) { return request.path == "/home"; }),
              1);
    EXPECT_NE(start, page.url());
}

}  // namespace
}  // namespace velqo
