// The page bridge's cost against a bare script round trip into the same
// page. Needs an X display (the web engine does not run offscreen):
//   xvfb-run -a build/bench/libpagehost_bench
#include "bench/support/ratio_reporter.h"
#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_web_view.h"
#include "libpagehost/web_browser_widget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const char kPage[] = R"(<!doctype html><html><body><script>
  clientBridge.addEventListener('echo', function (data) {
    clientBridge.invokeMethod('callClientFun', data.args);
  });
  clientBridge.addEventListener('burst', function (data) {
    if (data.args === 'last') clientBridge.invokeMethod('callClientFun', 'last');
  });
</script></body></html>)";

class BenchWidget : public velqo::WebBrowserWidget {
public:
    using WebBrowserWidget::WebBrowserWidget;
    QString Invoke(QString script) override
    {
        ++received;
        last = script;
        return QString();
    }
    int received = 0;
    QString last;
};

BenchWidget* g_widget = nullptr;

template <typename Done>
void Await(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QWebEnginePage* Page()
{
    return g_widget->view()->browserWidget()->page();
}

// Baseline: a script into the page and its result back.
void BM_RunJavaScriptRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        bool answered = false;
        Page()->runJavaScript(QStringLiteral("1"), [&answered](const QVariant&) { answered = true; });
        Await([&] { return answered; });
    }
}
BENCHMARK(BM_RunJavaScriptRoundTrip)->UseRealTime();

// callJavaScript(name, text) into the page's listener and its answer back
// through callClientFun.
void BM_EventRoundTrip(benchmark::State& state)
{
    const std::wstring text(state.range(0), L'x');
    for (auto _ : state) {
        const int before = g_widget->received;
        g_widget->callJavaScript(QStringLiteral("echo"), text);
        Await([before] { return g_widget->received > before; });
    }
}
BENCHMARK(BM_EventRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

// A page request into Invoke, started by a script like the baseline's.
void BM_PageToInvoke(benchmark::State& state)
{
    const QString script = QStringLiteral("clientBridge.invokeMethod('callClientFun', 'x')");
    for (auto _ : state) {
        const int before = g_widget->received;
        Page()->runJavaScript(script);
        Await([before] { return g_widget->received > before; });
    }
}
BENCHMARK(BM_PageToInvoke)->UseRealTime();

// Events per second: a burst of 100, the page answering the last one.
void BM_EventBurst(benchmark::State& state)
{
    const int burst = 100;
    for (auto _ : state) {
        const int before = g_widget->received;
        for (int i = 1; i < burst; ++i)
            g_widget->callJavaScript(QStringLiteral("burst"), std::wstring(L"event"));
        g_widget->callJavaScript(QStringLiteral("burst"), std::wstring(L"last"));
        Await([before] { return g_widget->received > before; });
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_EventBurst)->UseRealTime();

// Baseline burst: 100 scripts, waiting for the last one's result.
void BM_RunJavaScriptBurst(benchmark::State& state)
{
    const int burst = 100;
    for (auto _ : state) {
        bool answered = false;
        for (int i = 1; i < burst; ++i)
            Page()->runJavaScript(QStringLiteral("1"));
        Page()->runJavaScript(QStringLiteral("1"), [&answered](const QVariant&) { answered = true; });
        Await([&] { return answered; });
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_RunJavaScriptBurst)->UseRealTime();

bool OpenPage(const QString& folder)
{
    QFile page(folder + QStringLiteral("/bench.html"));
    if (!page.open(QIODevice::WriteOnly) || page.write(kPage) < 0)
        return false;
    page.close();
    velqo::AllowedPages::AllowFolder(folder);
    g_widget = new BenchWidget(QUrl::fromLocalFile(page.fileName()).toString());
    g_widget->resize(400, 300);
    g_widget->show();
    // Ready once the page answers a request.
    Await([] {
        if (g_widget->received == 0)
            g_widget->callJavaScript(QStringLiteral("echo"), std::wstring(L"ready"));
        return g_widget->received > 0;
    });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !OpenPage(folder.path())) {
        std::fprintf(stderr, "cannot write the benchmark page\n");
        return 1;
    }
    bench::Initialize(&argc, argv);
    bench::PairRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"BM_EventRoundTrip/16/real_time", "BM_RunJavaScriptRoundTrip/real_time"},
        {"BM_EventRoundTrip/4096/real_time", "BM_RunJavaScriptRoundTrip/real_time"},
        {"BM_PageToInvoke/real_time", "BM_RunJavaScriptRoundTrip/real_time"},
        {"BM_EventBurst/real_time", "BM_RunJavaScriptBurst/real_time"},
    });
    benchmark::Shutdown();
    delete g_widget;
    return 0;
}
