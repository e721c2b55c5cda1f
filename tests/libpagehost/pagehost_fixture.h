#pragma once

#include "libpagehost/web_browser_widget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace velqo::test {

// A page widget that records what the library calls on it.
class RecordingWidget : public WebBrowserWidget {
    Q_OBJECT
public:
    explicit RecordingWidget(const QString& url, QWidget* parent = nullptr);

    QString Invoke(QString script) override;
    void loadError(int error_code) override;
    void loadFinished(bool ok) override;

    // Runs script in the page's own world, as the page's script would.
    void RunPageScript(const QString& script);
    // The value of script in the page's own world; invalid when no answer.
    QVariant EvalInPage(const QString& script);
    // Waits for the page to load and its bridge to answer a call.
    bool WaitReady();
    // Waits for the current page's bridge to answer a call.
    bool Ping();
    // Waits until count requests arrived in Invoke.
    bool WaitInvokes(int count, int timeout_ms = 5000);

    QStringList invokes;
    QList<int> load_errors;
    int load_finished = 0;
    bool loaded = false;
    bool load_ok = false;
};

// Collects the debug lines written while it lives.
class DebugLines {
public:
    DebugLines();
    ~DebugLines();
    bool Contains(const QString& line) const;
    bool WaitFor(const QString& line, int timeout_ms = 5000) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

QString PageUrl(const QString& file);

}  // namespace velqo::test
