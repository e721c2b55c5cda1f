// Which pages may use the bridge: exactly the configured endpoints'
// origins, the program's own pages for a plain view, and nothing a page
// sends over the limit.
#include "libbedrock/url_scrambler.h"
#include "libcomms/url_configurator.h"
#include "libpagehost/custom_cef_view.h"
#include "libpagehost/page_rules.h"
#include "libpagehost/allowed_pages.h"
#include "platform/cefview/bridge_endpoint.h"
#include "platform/cefview/page_channel.h"
#include "tests/libpagehost/pagehost_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <cstring>
#include <string>

namespace velqo::test {
namespace {

using libconfig::Setting;

// Every endpoint on https://api.lessons.test, the home page on plain http
// with a port of its own.
std::string EndpointValue(std::size_t k)
{
    // The one endpoint with another scheme, host and port, which lets the cases below catch a rule
    // that mixes the parts of two endpoints.
    if (std::string(UrlKeyName(k)) == "client_homepage")
        return "http://pages.lessons.test:8080/home?";
    return "https://api.lessons.test/v1/" + std::string(UrlKeyName(k)) + "?";
}

QString WriteEndpointConfig(const QString& name, bool scrambled)
{
    libconfig::Config config;
    Setting& application = config.getRoot().add("application", Setting::TypeGroup);
    Setting& api = application.add("api", Setting::TypeGroup);
    for (std::size_t k = 0; k < kUrlKeyCount; ++k) {
        QString value = QString::fromStdString(EndpointValue(k));
        // The values and the isencrypt entry written further down must agree, since that entry is
        // what tells a reader of the file whether to unscramble them.
        if (scrambled) {
            QString out;
            UrlEncryption(value, out);
            value = out;
        }
        api.add(UrlKeyName(k), Setting::TypeString) = value.toUtf8().toStdString();
    }
    Setting& encrypt = application.add("encrypt", Setting::TypeGroup);
    encrypt.add("isencrypt", Setting::TypeInt) = scrambled ? 1 : 0;
    encrypt.add("type", Setting::TypeInt) = 0;
    const QString path = TestEnvironment::MakeFolder(name) + QStringLiteral("/mirolan.cfg");
    config.writeFile(path.toLocal8Bit().constData());
    return path;
}

// Scheme, host and port must match together, while the path plays no part: "/other" passes
// although the endpoint says "/home". Capitals in the host make no difference, and port 443 equals
// no port on https. Without its 8080 the pages address means port 80 and is refused, and a longer
// host that merely begins with an allowed one is refused as well.
TEST(PageRulesTest, EndpointsAdmitPagesOfTheirSchemeHostAndPortOnly)
{
    const struct {
        QString url;
        bool allowed;
    } cases[] = {
        {"https://api.lessons.test/course/7", true},
        {"https://API.Lessons.test:443/", true},
        {"http://api.lessons.test/course/7", false},  // an https endpoint never admits http
        {"https://api.lessons.test:8443/", false},
        {"http://pages.lessons.test:8080/other", true},
        {"http://pages.lessons.test/home", false},
        {"https://pages.lessons.test:8080/home", false},
        {"https://api.lessons.test.evil.test/", false},
        {"wss://api.lessons.test/", false},
        {"file:///etc/hostname", false},
        {"", false},
    };
    // The same addresses are judged from a plain and from a scrambled file, so the rules must be
    // built from the unscrambled values.
    for (const bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        UrlConfigFromLibConfig source(
            WriteEndpointConfig(scrambled ? "scrambled_cfg" : "plain_cfg", scrambled).toStdString());
        UrlConfigurator endpoints(source);
        PageRules rules;
        rules.AllowEndpoints(endpoints);
        for (const auto& c : cases)
            EXPECT_EQ(rules.Contains(QUrl(c.url)), c.allowed) << c.url.toStdString();
    }
}

TEST(PageRulesTest, AFileBecomesAllowedOnlyBelowAFolderThatExists)
{
    const QString root = TestEnvironment::MakeFolder(QStringLiteral("late_folder"));
    PageRules rules;
    rules.AllowFolder(root + QStringLiteral("/html"));  // not there yet
    // The folder appears only after the rule was added. A rule that settled the folder's path for
    // good while it was missing could fail to match the page made here.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("html")));
    QFile page(root + QStringLiteral("/html/a.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(rules.Contains(QUrl::fromLocalFile(page.fileName())));
    // The folder itself is not a page below it, so its own address stays refused.
    EXPECT_FALSE(rules.Contains(QUrl::fromLocalFile(root + QStringLiteral("/html"))));
}

// A plain view answers queries of the program's own pages (the "html"
// folder beside the running program) and of no other file.
class ProgramPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = QCoreApplication::applicationDirPath() + QStringLiteral("/html");
        // mkpath also succeeds when the folder is already there, so a second run passes here.
        ASSERT_TRUE(QDir().mkpath(folder_));
        own_ = folder_ + QStringLiteral("/program_pages_test.html");
        foreign_ = TestEnvironment::MakeFolder(QStringLiteral("not_html")) + QStringLiteral("/page.html");
        for (const QString& path : {own_, foreign_}) {
            // QFile::copy does not overwrite, so a file left by an interrupted run would make the
            // copy fail.
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(QStringLiteral(MIROLAN_PAGEHOST_PAGES "/bridge.html"), path));
        }
    }
    // The page lies beside the running program and not in a test folder, so it is taken away
    // again; the html folder stays.
    void TearDown() override { QFile::remove(own_); }

    QString folder_, own_, foreign_;
};

TEST_F(ProgramPagesTest, OnlyPagesOfTheProgramsHtmlFolderMayQuery)
{
    for (const bool own : {true, false}) {
        const QString url = QUrl::fromLocalFile(own ? own_ : foreign_).toString();
        SCOPED_TRACE(url.toStdString());
        DebugLines lines;
        ScopedModalAnswerer answerer([](QObject*) { return int(QMessageBox::Ok); });
        CustomCefView view(url);
        bool loaded = false;
        QObject::connect(view.browserWidget()->page(), &QWebEnginePage::loadFinished, [&] { loaded = true; });
        ASSERT_TRUE(WaitUntil([&] { return loaded; }, 20000));
        // Both pages ask the same query, so only where the file lies can decide between a box and
        // a refusal.
        view.browserWidget()->page()->runJavaScript(
            QStringLiteral("clientBridge.query('abc').then(function (r) { window.answer = r; })"));
        if (own) {
            EXPECT_TRUE(WaitUntil([&] { return answerer.count() == 1; }, 10000));
        } else {
            EXPECT_TRUE(lines.WaitFor(QStringLiteral("page query refused from ") + url, 10000));
            EXPECT_EQ(answerer.count(), 0);
        }
    }
}

TEST(PageChannelTest, ATextOverTheLimitIsRefusedBeforeItIsParsed)
{
    QStringList invoked;
    BridgeEndpoint endpoint(
        [&](const QString& method, const QVariantList& args) {
            // Only the method name and the length of the first argument are kept, so a mismatch
            // prints one short line and not a text as long as the limit.
            invoked.append(method + QLatin1Char(':') + QString::number(args.value(0).toString().size()));
        },
        nullptr, [] { return true; }, nullptr);
    PageChannel channel(&endpoint, nullptr);
    const auto message = [](int length) {
        return QStringLiteral("{\"kind\":\"invoke\",\"name\":\"callClientFun\",\"args\":[\"%1\"]}")
            .arg(QString(length, QLatin1Char('x')));
    };
    // The length of the JSON around an empty argument. A text of limit minus envelope characters
    // makes a message exactly at the limit, which must pass; one more character makes it limit
    // plus one, which must be refused.
    const int envelope = message(0).size();
    DebugLines lines;
    channel.post(message(PageChannel::kMaxMessageLength - envelope));
    channel.post(message(PageChannel::kMaxMessageLength - envelope + 1));
    ASSERT_TRUE(WaitUntil([&] { return !invoked.isEmpty(); }, 5000));
    // Gives the second message a chance to be delivered too; the list must still hold the first
    // one alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(invoked,
              QStringList{QStringLiteral("callClientFun:%1").arg(PageChannel::kMaxMessageLength - envelope)});
    EXPECT_TRUE(lines.Contains(QStringLiteral("page message of %1 characters refused, the limit is %2")
                                   .arg(PageChannel::kMaxMessageLength + 1)
                                   .arg(PageChannel::kMaxMessageLength)));
}

TEST(PageChannelTest, APageMessageOverTheLimitIsRefusedWithALogLine)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PAGEHOST_PAGES));
    RecordingWidget widget(PageUrl(QStringLiteral("bridge.html")));
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(widget.WaitReady());
    // The method's name counts with the texts of the message.
    const int longest = PageChannel::kMaxMessageLength - static_cast<int>(std::strlen("callClientFun"));
    DebugLines lines;
    // The method name has 13 characters, so the first text brings the total to the limit and the
    // second to one over it.
    for (const int length : {longest, longest + 1}) {
        widget.RunPageScript(
            QStringLiteral("clientBridge.invokeMethod('callClientFun', 'x'.repeat(%1))").arg(length));
    }
    ScopedModalAnswerer answerer([](QObject*) { return int(QMessageBox::Ok); });
    // Two over the limit, so that its log line carries another number than the refused call above
    // and the two refusals can be told apart. A query counts by its text alone, without a method
    // name.
    widget.RunPageScript(
        QStringLiteral("clientBridge.query('y'.repeat(%1))").arg(PageChannel::kMaxMessageLength + 2));
    for (const int refused : {PageChannel::kMaxMessageLength + 1, PageChannel::kMaxMessageLength + 2}) {
        EXPECT_TRUE(lines.WaitFor(QStringLiteral("page message of %1 characters refused, the limit is %2")
                                      .arg(refused)
                                      .arg(PageChannel::kMaxMessageLength)));
    }
    // The page must still answer after both refusals: a message that is too long is dropped, but
    // the channel goes on.
    EXPECT_TRUE(widget.Ping());
    EXPECT_EQ(answerer.count(), 0);
    // Exactly one call came through, and the ASSERT keeps first() from being used on an empty
    // list.
    ASSERT_EQ(widget.invokes.size(), 1);
    EXPECT_EQ(widget.invokes.first(), QString(longest, QLatin1Char('x')));
}

}  // namespace
}  // namespace velqo::test
