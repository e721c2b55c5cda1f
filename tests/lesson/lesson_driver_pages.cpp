// The lesson driver's hand on the client's web pages, loaded by the driver
// when it first runs a script: the client has loaded the web engine by
// then, and the driver itself starts without it as the client does.
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

extern "C" Q_DECL_EXPORT bool lesson_driver_run_script(QWidget* view, const QString& script,
                                                       const std::function<void(const QVariant&)>& then)
{
    auto* engine_view = qobject_cast<QWebEngineView*>(view);
    if (!engine_view)
        return false;
    engine_view->page()->runJavaScript(script, [then](const QVariant& value) { then(value); });
    return true;
}
