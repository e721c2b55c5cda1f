/*
 * Answers requests that arrive as JSON text: Invoke emits SigRelogin for one request type and
 * returns an empty string in every case.
 */
#include "webviewer/web_browser_widget_ex.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace velqo {

namespace {

const int kReloginRequest = 28;

}  // namespace

WebBrowserWidgetEx::WebBrowserWidgetEx(const QString& url, QWidget* parent) : WebBrowserWidget(url, parent) {}

// Left empty so that the base class's handling does not run.
void WebBrowserWidgetEx::loadError(int) {}

QString WebBrowserWidgetEx::Invoke(QString script)
{
    const QJsonDocument document = QJsonDocument::fromJson(script.toUtf8());
    // Text that is not valid JSON gives a null document and ends here too.
    if (!document.isObject())
        return QString();
    const QJsonValue type = document.object().value(QStringLiteral("requesttype"));
    // Only a JSON number counts; the text "28" does not.
    if (type.isDouble() && type.toDouble() == kReloginRequest)
        emit SigRelogin();
    return QString();
}

}  // namespace velqo
