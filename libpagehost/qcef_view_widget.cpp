/*
 * Fills a widget with one QCefWebView and stands between it and the program. Navigation and
 * download commands go straight to the view, and view signals come back as slots or as signals of
 * the same name. Text for the page leaves as a named event; a page request comes in through
 * Invoke, because the constructor registers the widget as the view's handler.
 */
#include "libpagehost/qcef_view_widget.h"

#include "libpagehost/qcef_web_view.h"
#include "libpagehost/wide_text.h"

#include <QDebug>
#include <QHBoxLayout>

namespace velqo {

QCefViewWidget::QCefViewWidget(const QString& url, QWidget* parent) : WebWidget(parent)
{
    // A non-empty url already starts navigating in here; an empty one leaves the view without a
    // page until load or setUrl.
    view_ = new QCefWebView(url, this);
    view_->setInvokeHandler(this);
    layout_ = new QHBoxLayout();
    layout_->addWidget(view_);
    layout_->setContentsMargins(0, 0, 0, 0);
    setLayout(layout_);
    connect(view_, &QCefWebView::sigRequestResponse, this, &QCefViewWidget::loadFinished);
    connect(view_, &QCefWebView::SigLoadError, this, &QCefViewWidget::loadError);
    connect(view_, &QCefView::SigDownloadProgress, this, &QCefViewWidget::SigDownloadProgress);
    connect(view_, &QCefView::SigBeforeDownloadTask, this, &QCefViewWidget::SigBeforeDownloadTask);
    connect(view_, &QCefView::SigDownloadTaskEnd, this, &QCefViewWidget::SigDownloadTaskEnd);
}

QCefViewWidget::~QCefViewWidget()
{
    // Deleting the view here takes it out of the child list, so the QWidget base does not free it
    // again, and its handler pointer stays valid during its teardown.
    delete view_;
    view_ = nullptr;
    delete layout_;
}

void QCefViewWidget::load(const QString& url)
{
    view_->navigateToUrl(url);
}

void QCefViewWidget::setUrl(const QString& url)
{
    view_->navigateToUrl(url);
}

QString QCefViewWidget::url()
{
    return view_->getUrl();
}

void QCefViewWidget::reload()
{
    view_->browserReload();
}

bool QCefViewWidget::callJavaScript(const QString& name, const std::wstring& text)
{
    // With name "showText" and text L"hi" the page gets the event "showText" whose property args
    // is "hi".
    if (view_)
        view_->callWebFunction(name, WideToQString(text));
    return true;
}

bool QCefViewWidget::callJavaScript(const QString& name, const QString& a, const QString& b, const QString& c)
{
    // arg fills the lowest-numbered marker first, so %0 takes the name: f with 1, 2 and 3 gives
    // f('1', '2', '3').
    return callJavaScript(QStringLiteral("%0('%1', '%2', '%3')").arg(name).arg(a).arg(b).arg(c));
}

bool QCefViewWidget::callJavaScript(const QString& name, const QString& a, const QString& b)
{
    return callJavaScript(QStringLiteral("%0('%1', '%2')").arg(name).arg(a).arg(b));
}

bool QCefViewWidget::callJavaScript(const QString& name, const QString& a, ScriptCallback* callback)
{
    return callJavaScript(QStringLiteral("%0('%1')").arg(name).arg(a), callback);
}

bool QCefViewWidget::callJavaScript(const QString& script)
{
    bool ignored = false;
    return callJavaScript(script, ignored);
}

bool QCefViewWidget::callJavaScript(const QString& script, bool& result)
{
    QVariant value;
    // A QVariant variable selects the QVariant overload; that leaves it invalid, so result becomes
    // false.
    const bool done = callJavaScript(script, value);
    result = value.toBool();
    return done;
}

bool QCefViewWidget::callJavaScript(const QString& script, QString& result)
{
    QVariant value;
    const bool done = callJavaScript(script, value);
    // An untouched QVariant converts to an empty string, so whatever the caller had in result is
    // overwritten.
    result = value.toString();
    return done;
}

// Scripts are not run in the page: pages are reached only through events.
bool QCefViewWidget::callJavaScript(const QString&, QVariant&)
{
    return view_ != nullptr;
}

bool QCefViewWidget::callJavaScript(const QString&, ScriptCallback* callback)
{
    // False for a non-null callback, which is never called, so a caller must not wait for it.
    return view_ != nullptr && callback == nullptr;
}

void QCefViewWidget::CancelDownloadTask(unsigned int id)
{
    qDebug().noquote() << QStringLiteral("QCefViewWidget::CancelDownloadTask(id=%1)").arg(id);
    view_->CancelDownloadTask(id);
}

void QCefViewWidget::ContinueDownloadTask(unsigned int id, const QString& path)
{
    view_->ContinueDownloadTask(id, path);
}

void QCefViewWidget::addObjectToJavaScript(QString) {}

void QCefViewWidget::loadStarted() {}

void QCefViewWidget::loadFinished(bool) {}

void QCefViewWidget::linkClicked(QUrl) {}

void QCefViewWidget::loadError(int) {}

// Subclasses override this to handle page requests; the view drops the returned string.
QString QCefViewWidget::Invoke(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke2(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke3(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke4(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke5(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke6(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke7(QString)
{
    return QString();
}

QString QCefViewWidget::Invoke8(QString)
{
    return QString();
}

}  // namespace velqo
