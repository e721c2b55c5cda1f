/*
 * Wraps a QCefViewWidget in a WebWidget that adds no behaviour: each call is handed to inner_ with
 * the same arguments and its result returned as it is. Traffic runs one way. Load errors and page
 * requests are delivered to the inner widget's own slots, so a subclass of the proxy that
 * overrides Invoke or loadError sees only calls made on the proxy itself. inner_ exists from
 * constructor to destructor, so the forwards do not check it.
 */
#include "libpagehost/web_browser_proxy_widget.h"

#include "libpagehost/qcef_view_widget.h"

#include <QVBoxLayout>

namespace velqo {

// The proxy itself has no parent; parent goes to the inner widget, which
// the proxy's layout then takes as the proxy's child.
WebBrowserProxyWidget::WebBrowserProxyWidget(const QString& url, QWidget* parent) : WebWidget(nullptr)
{
    inner_ = new QCefViewWidget(url, parent);
    layout_ = new QVBoxLayout();
    layout_->addWidget(inner_);
    layout_->setContentsMargins(0, 0, 0, 0);
    // inner_ changes parent here: during addWidget the layout belonged to no widget yet, so it was
    // still a child of parent.
    setLayout(layout_);
}

// The empty address means that no navigation starts until load or setUrl.
WebBrowserProxyWidget::WebBrowserProxyWidget(QWidget* parent) : WebBrowserProxyWidget(QString(), parent) {}

WebBrowserProxyWidget::~WebBrowserProxyWidget()
{
    // Deleting a child widget also removes it from the layout and from the proxy's children, so
    // the base destructor, which frees layout_, does not meet it again.
    delete inner_;
}

void WebBrowserProxyWidget::load(const QString& url)
{
    inner_->load(url);
}

void WebBrowserProxyWidget::setUrl(const QString& url)
{
    inner_->setUrl(url);
}

QString WebBrowserProxyWidget::url()
{
    return inner_->url();
}

void WebBrowserProxyWidget::reload()
{
    inner_->reload();
}

bool WebBrowserProxyWidget::callJavaScript(const QString& name, const QString& a, const QString& b,
                                           const QString& c)
{
    // inner_ builds the script text from the name and the arguments; the proxy does not touch
    // them.
    return inner_->callJavaScript(name, a, b, c);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& name, const QString& a, const QString& b)
{
    return inner_->callJavaScript(name, a, b);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& name, const std::wstring& text)
{
    return inner_->callJavaScript(name, text);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& name, const QString& a, ScriptCallback* callback)
{
    return inner_->callJavaScript(name, a, callback);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& script, QString& result)
{
    return inner_->callJavaScript(script, result);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& script, bool& result)
{
    return inner_->callJavaScript(script, result);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& script)
{
    return inner_->callJavaScript(script);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& script, QVariant& result)
{
    return inner_->callJavaScript(script, result);
}

bool WebBrowserProxyWidget::callJavaScript(const QString& script, ScriptCallback* callback)
{
    return inner_->callJavaScript(script, callback);
}

void WebBrowserProxyWidget::loadStarted()
{
    inner_->loadStarted();
}

void WebBrowserProxyWidget::loadFinished(bool ok)
{
    inner_->loadFinished(ok);
}

void WebBrowserProxyWidget::linkClicked(QUrl url)
{
    inner_->linkClicked(url);
}

void WebBrowserProxyWidget::loadError(int error_code)
{
    // Runs when called on the proxy, not when the view fails to load: the view's signal is
    // connected to inner_'s slot.
    inner_->loadError(error_code);
}

QString WebBrowserProxyWidget::Invoke(QString script)
{
    // inner_ is created as a plain QCefViewWidget, so the answer is that class's empty string.
    return inner_->Invoke(script);
}

QString WebBrowserProxyWidget::Invoke2(QString script)
{
    return inner_->Invoke2(script);
}

QString WebBrowserProxyWidget::Invoke3(QString script)
{
    return inner_->Invoke3(script);
}

QString WebBrowserProxyWidget::Invoke4(QString script)
{
    return inner_->Invoke4(script);
}

QString WebBrowserProxyWidget::Invoke5(QString script)
{
    return inner_->Invoke5(script);
}

QString WebBrowserProxyWidget::Invoke6(QString script)
{
    return inner_->Invoke6(script);
}

QString WebBrowserProxyWidget::Invoke7(QString script)
{
    return inner_->Invoke7(script);
}

QString WebBrowserProxyWidget::Invoke8(QString script)
{
    return inner_->Invoke8(script);
}

}  // namespace velqo
