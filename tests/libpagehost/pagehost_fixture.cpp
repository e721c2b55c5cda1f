/*
 * Drives a real web page for the tests and keeps what it reports. Engine signals and overridden
 * virtuals fill public fields, and the waits poll those fields through WaitUntil. A test calls
 * WaitReady before running scripts, and resets loaded itself before it loads another page.
 * DebugLines replaces the process-wide Qt message handler while it lives and uses one global
 * pointer, so one object at a time may exist.
 */
#include "tests/libpagehost/pagehost_fixture.h"

#include "libpagehost/qcef_web_view.h"
#include "tests/support/wait_until.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace velqo::test {

RecordingWidget::RecordingWidget(const QString& url, QWidget* parent) : WebBrowserWidget(url, parent)
{
    connect(view()->browserWidget()->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loaded = true;
        load_ok = ok;
    });
}

QString RecordingWidget::Invoke(QString script)
{
    invokes.append(script);
    return QStringLiteral("ignored by the library");
}

void RecordingWidget::loadError(int error_code)
{
    load_errors.append(error_code);
}

void RecordingWidget::loadFinished(bool)
{
    ++load_finished;
}

void RecordingWidget::RunPageScript(const QString& script)
{
    view()->browserWidget()->page()->runJavaScript(script);
}

QVariant RecordingWidget::EvalInPage(const QString& script)
{
    // Shared with the callback, because the answer may arrive after the wait has given up and this
    // function has returned.
    auto answer = std::make_shared<std::pair<bool, QVariant>>();
    view()->browserWidget()->page()->runJavaScript(script, [answer](const QVariant& value) {
        *answer = {true, value};
    });
    WaitUntil([answer] { return answer->first; }, 10000);
    return answer->second;
}

bool RecordingWidget::WaitReady()
{
    if (!WaitUntil([this] { return loaded; }, 20000) || !load_ok)
        return false;
    return Ping();
}

bool RecordingWidget::Ping()
{
    // The probe removes its own entry again: with 2 requests recorded it waits for a third, checks
    // it and leaves 2, so tests can count their own requests.
    const int before = invokes.size();
    RunPageScript(QStringLiteral("clientBridge.invokeMethod('callClientFun', 'ready')"));
    if (!WaitInvokes(before + 1, 10000) || invokes.last() != QLatin1String("ready"))
        return false;
    invokes.removeLast();
    return true;
}

bool RecordingWidget::WaitInvokes(int count, int timeout_ms)
{
    return WaitUntil([this, count] { return invokes.size() >= count; }, timeout_ms);
}

struct DebugLines::State {
    QMutex mutex;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

namespace {
// A Qt message handler is a plain function pointer and cannot capture, so it finds its state here.
DebugLines::State* g_lines = nullptr;
}

DebugLines::DebugLines() : state_(std::make_unique<State>())
{
    g_lines = state_.get();
    state_->previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            {
                QMutexLocker lock(&g_lines->mutex);
                g_lines->lines.append(text);
            }
            // Called after the lock is released, so a previous handler that logs does not block on
            // the mutex.
            if (g_lines->previous)
                g_lines->previous(type, context, text);
        });
}

DebugLines::~DebugLines()
{
    // The handler goes first, since it reads g_lines without a null check.
    qInstallMessageHandler(state_->previous);
    g_lines = nullptr;
}

bool DebugLines::Contains(const QString& line) const
{
    QMutexLocker lock(&state_->mutex);
    return state_->lines.contains(line);
}

bool DebugLines::WaitFor(const QString& line, int timeout_ms) const
{
    return WaitUntil([this, &line] { return Contains(line); }, timeout_ms);
}

QString PageUrl(const QString& file)
{
    return QUrl::fromLocalFile(QStringLiteral(MIROLAN_PAGEHOST_PAGES "/") + file).toString();
}

}  // namespace velqo::test
