// The user-waits benchmark's floor of the home page, with nothing of ours in
// it:
//   user_waits_page_floor <url> <selector> <user>
//     writes "ready" with its application up and the web engine not yet
//     started; a line on standard input then makes a QWebEngineView, shows
//     it and loads the page, asking every 20 ms whether an element of the
//     selector is there, as the client's driver asks the home page, and
//     writes "found <ns>" when it is. The page is handed the logged-in
//     user's record (its JSON text) when it asks, as the least an embedding
//     must do for the page to show the user's courses: a plain script
//     object, no web channel.
// Times: the monotonic clock.
#include "tests/lesson/first_paint_watch.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

void Say(const char* word, long long value)
{
    std::printf("%s %lld\n", word, value);
    std::fflush(stdout);
}

// The page's bridge object, answering only the user's record.
QWebEngineScript UserScript(const QString& user)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("user"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(
        QStringLiteral("(function(){var handlers={};var user=%1;window.clientBridge={"
                       "addEventListener:function(n,f){handlers[n]=f;},"
                       "removeEventListener:function(){},"
                       "invokeMethod:function(m,text){var r=JSON.parse(text);"
                       "if(r.requesttype===0&&handlers[r.jscallback])"
                       "setTimeout(function(){handlers[r.jscallback]({args:user});},0);}};})();")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{user}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    return script;
}

int LoadPage(char** argv)
{
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    const QString exists =
        QStringLiteral("!!document.querySelector('%1')").arg(QString::fromLocal8Bit(argv[2]));
    std::unique_ptr<QWebEngineView> view;
    bool asked = false;
    bool found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (asked || found)
            return;
        asked = true;
        view->page()->runJavaScript(exists, [&](const QVariant& value) {
            asked = false;
            if (found || !value.toBool())
                return;
            found = true;
            Say("found", velqo::test::MonotonicNs());
            poll.stop();
        });
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || view) {
            input.setEnabled(false);
            return;
        }
        view = std::make_unique<QWebEngineView>();
        view->page()->scripts().insert(UserScript(QString::fromLocal8Bit(argv[3])));
        view->resize(1200, 800);
        view->show();
        view->load(url);
        poll.start(20);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    return LoadPage(argv);
}
