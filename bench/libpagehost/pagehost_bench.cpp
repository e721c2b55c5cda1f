// The page bridge's cost against a bare script round trip into the same
// page, and against the floor of the web channel under it: a bare
// QWebChannel of a page of its own whose script hands every text the
// program's object signals straight back to that object's slot (no
// worlds, events or JSON of the bridge's); and against the floor of any
// bridge that keeps the channel away from page script, the same echo with
// the channel in an isolated world and the text crossing to the page's
// world and back in one DOM event each way. Needs an X display (the web
// engine does not run offscreen):
//   xvfb-run -a build/bench/libpagehost_bench
// On a busy machine the "ratio" counters of BM_EventRoundTripInTurns hold
// best; take their median over --benchmark_repetitions.
#include "bench/support/ratio_reporter.h"
#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_web_view.h"
#include "libpagehost/web_browser_widget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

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

// The web channel's floor: a text signalled to the page and posted back.
class BareEcho : public QObject {
    Q_OBJECT
public:
    int received = 0;
public slots:
    void post(const QString&) { ++received; }
signals:
    void deliver(const QString& text);
};

const char kBarePage[] = R"(<!doctype html><html><body><script>
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var echo = channel.objects.echo;
    echo.deliver.connect(function (text) { echo.post(text); });
    echo.post('ready');
  });
</script></body></html>)";

// The isolated world's script and the page of the second floor.
const char kIsolatedWorld[] = R"(
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var echo = channel.objects.echo;
    document.addEventListener('hop:out', function (e) { echo.post(e.detail); });
    echo.deliver.connect(function (text) {
      document.dispatchEvent(new CustomEvent('hop:in', { detail: text }));
    });
    echo.post('ready');
  });
)";
const char kIsolatedPage[] = R"(<!doctype html><html><body><script>
  document.addEventListener('hop:in', function (e) {
    document.dispatchEvent(new CustomEvent('hop:out', { detail: e.detail }));
  });
</script></body></html>)";

struct BareChannelPage {
    BareEcho echo;
    QWebChannel channel;
    QWebEngineView view;
};
BareChannelPage* g_bare = nullptr;
BareChannelPage* g_isolated = nullptr;

// CPU seconds used so far by this process and every process below it (the
// web engine's renderer and helpers): the work a round trip costs, which a
// busy machine changes far less than the time it takes.
double ProcessTreeCpuSeconds()
{
    QMap<qint64, qint64> parent;
    QMap<qint64, double> cpu;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            continue;
        parent[pid] = f[1].toLongLong();
        cpu[pid] = (f[11].toDouble() + f[12].toDouble()) / ticks;
    }
    double total = 0;
    for (auto it = cpu.cbegin(); it != cpu.cend(); ++it) {
        for (qint64 p = it.key(); p > 1; p = parent.value(p, 0)) {
            if (p == QCoreApplication::applicationPid()) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

// Adds the counter "tree_cpu_us": CPU microseconds of all processes per
// iteration.
class TreeCpu {
public:
    explicit TreeCpu(benchmark::State& state) : state_(state), start_(ProcessTreeCpuSeconds()) {}
    ~TreeCpu()
    {
        if (state_.iterations() > 0)
            state_.counters["tree_cpu_us"] =
                (ProcessTreeCpuSeconds() - start_) * 1e6 / static_cast<double>(state_.iterations());
    }

private:
    benchmark::State& state_;
    double start_;
};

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
    TreeCpu cpu(state);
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
    TreeCpu cpu(state);
    for (auto _ : state) {
        const int before = g_widget->received;
        g_widget->callJavaScript(QStringLiteral("echo"), text);
        Await([before] { return g_widget->received > before; });
    }
}
BENCHMARK(BM_EventRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

void EchoRoundTrip(benchmark::State& state, BareChannelPage* page)
{
    const QString text(static_cast<int>(state.range(0)), QLatin1Char('x'));
    TreeCpu cpu(state);
    for (auto _ : state) {
        const int before = page->echo.received;
        emit page->echo.deliver(text);
        Await([page, before] { return page->echo.received > before; });
    }
}

// The floor under it: the same text through a bare web channel to the
// page's script and back.
void BM_BareChannelRoundTrip(benchmark::State& state)
{
    EchoRoundTrip(state, g_bare);
}
BENCHMARK(BM_BareChannelRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

// The floor with the channel kept from page script: an isolated world and
// one DOM event each way between it and the page's script.
void BM_IsolatedChannelRoundTrip(benchmark::State& state)
{
    EchoRoundTrip(state, g_isolated);
}
BENCHMARK(BM_IsolatedChannelRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

// The same two round trips taken in turns, one of each per iteration, so a
// change in the machine's load weighs on both alike; the counter "ratio" is
// the bridge's time over the bare script's.
void BM_EventRoundTripInTurns(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::wstring text(state.range(0), L'x');
    Clock::duration ours{}, baseline{};
    for (auto _ : state) {
        const auto start = Clock::now();
        bool answered = false;
        Page()->runJavaScript(QStringLiteral("1"), [&answered](const QVariant&) { answered = true; });
        Await([&] { return answered; });
        const auto middle = Clock::now();
        const int before = g_widget->received;
        g_widget->callJavaScript(QStringLiteral("echo"), text);
        Await([before] { return g_widget->received > before; });
        baseline += middle - start;
        ours += Clock::now() - middle;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(baseline.count());
}
BENCHMARK(BM_EventRoundTripInTurns)->Arg(16)->Arg(4096)->UseRealTime();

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

// A bare channel page: its script in the page's own world, or in an
// isolated world beside the page's script.
BareChannelPage* OpenBarePage(bool isolated)
{
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly))
        return nullptr;
    auto* bare = new BareChannelPage;
    bare->channel.registerObject(QStringLiteral("echo"), &bare->echo);
    QWebEnginePage* page = bare->view.page();
    const quint32 world = isolated ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    page->setWebChannel(&bare->channel, world);
    QWebEngineScript script;
    script.setSourceCode(QString::fromUtf8(library.readAll()) +
                         (isolated ? QString::fromUtf8(kIsolatedWorld) : QString()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    page->scripts().insert(script);
    page->setHtml(QString::fromUtf8(isolated ? kIsolatedPage : kBarePage));
    bare->view.resize(400, 300);
    bare->view.show();
    Await([bare] { return bare->echo.received > 0; });
    return bare;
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
    g_bare = OpenBarePage(false);
    g_isolated = OpenBarePage(true);
    if (!g_bare || !g_isolated) {
        std::fprintf(stderr, "no web channel library for the bare page\n");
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
        {"BM_BareChannelRoundTrip/16/real_time", "BM_RunJavaScriptRoundTrip/real_time"},
        {"BM_BareChannelRoundTrip/4096/real_time", "BM_RunJavaScriptRoundTrip/real_time"},
        {"BM_EventRoundTrip/16/real_time", "BM_BareChannelRoundTrip/16/real_time"},
        {"BM_EventRoundTrip/4096/real_time", "BM_BareChannelRoundTrip/4096/real_time"},
        {"BM_IsolatedChannelRoundTrip/16/real_time", "BM_BareChannelRoundTrip/16/real_time"},
        {"BM_IsolatedChannelRoundTrip/4096/real_time", "BM_BareChannelRoundTrip/4096/real_time"},
        {"BM_EventRoundTrip/16/real_time", "BM_IsolatedChannelRoundTrip/16/real_time"},
        {"BM_EventRoundTrip/4096/real_time", "BM_IsolatedChannelRoundTrip/4096/real_time"},
    });
    benchmark::Shutdown();
    delete g_isolated;
    delete g_bare;
    delete g_widget;
    return 0;
}

#include "pagehost_bench.moc"
