/*
 * Carries calls between page and program over the bridge of CustomCefView. Outward,
 * callWebFunction broadcasts an event; inward, onInvokeMethodNotify passes the first argument of
 * one known method to the handler. Until setInvokeHandler has been called, page requests are
 * logged and dropped.
 */
#include "libpagehost/qcef_web_view.h"

#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_view_widget.h"

#include <QDebug>

namespace velqo {

namespace {

const char kClientMethod[] = "callClientFun";

}  // namespace

// The base gets an empty address; the real one is navigated to last, once the filter is in place.
QCefWebView::QCefWebView(const QString& url, QWidget* parent) : CustomCefView(QString(), parent)
{
    // The filter must hold before the first page can call.
    setBridgeFilter([](const QUrl& page) { return AllowedPages::Contains(page); });
    if (!url.isEmpty())
        navigateToUrl(url);
}

void QCefWebView::setInvokeHandler(QCefViewWidget* handler)
{
    outer_hanlder_ = handler;
}

void QCefWebView::callWebFunction(const QString& function, const QString& args)
{
    QCefEvent event(function);
    event.setStringProperty(QStringLiteral("args"), args);
    broadcastEvent(function, event);
}

void QCefWebView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList& arguments)
{
    if (method != QLatin1String(kClientMethod))
        return;
    if (!outer_hanlder_) {
        qDebug() << "outer_hanlder_ is null when web calling";
        return;
    }
    if (arguments.isEmpty()) {
        qDebug() << "callClientFun without an argument ignored";
        return;
    }
    // Only the first argument counts, converted to text; Invoke's return value is not passed back
    // to the page.
    outer_hanlder_->Invoke(arguments.first().toString());
}

void QCefWebView::onLoadStart()
{
    qDebug() << "--------------cef load start";
}

void QCefWebView::onLoadEnd(int)
{
    qDebug() << "--------------cef load end";
}

void QCefWebView::onLoadError(int code, const QString&, const QString&)
{
    qDebug() << "--------------cef load error";
    emit SigLoadError(code);
}

}  // namespace velqo
