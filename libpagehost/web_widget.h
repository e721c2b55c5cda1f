/*
 * Defines the abstract interface through which programs drive a page widget without depending on
 * the browser behind it. Commands are plain virtual methods; notices and page requests are virtual
 * slots, so an implementation can connect signals to them and a subclass can override them.
 */
#pragma once

#include "libuiparts/widget.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <string>

namespace velqo {

// A widget showing a web page, with the two-way bridge between page script
// and program. Page requests arrive in Invoke; the program calls a page
// function with callJavaScript(name, wide text).
class WebWidget : public Widget {
    Q_OBJECT
public:
    using ScriptCallback = std::function<void(const QVariant&)>;

    explicit WebWidget(QWidget* parent = nullptr);

    virtual void load(const QString& url) = 0;
    virtual void setUrl(const QString& url) = 0;
    virtual QString url() = 0;
    virtual void reload() = 0;
    // Implementations need every overload: a class that declares just some hides the others by
    // name from its callers.
    virtual bool callJavaScript(const QString& name, const QString& a, const QString& b,
                                const QString& c) = 0;
    virtual bool callJavaScript(const QString& name, const QString& a, const QString& b) = 0;
    virtual bool callJavaScript(const QString& name, const std::wstring& text) = 0;
    virtual bool callJavaScript(const QString& name, const QString& a, ScriptCallback* callback) = 0;
    // A non-const QString variable as second argument selects this overload and is taken as the
    // place for the result, not as text to send.
    virtual bool callJavaScript(const QString& script, QString& result) = 0;
    virtual bool callJavaScript(const QString& script, bool& result) = 0;
    virtual bool callJavaScript(const QString& script) = 0;
    virtual bool callJavaScript(const QString& script, QVariant& result) = 0;
    virtual bool callJavaScript(const QString& script, ScriptCallback* callback) = 0;

public slots:
    virtual void loadStarted() = 0;
    virtual void loadFinished(bool ok) = 0;
    virtual void linkClicked(QUrl url) = 0;
    virtual void loadError(int error_code) = 0;
    virtual QString Invoke(QString script) = 0;
    virtual QString Invoke2(QString script) = 0;
    virtual QString Invoke3(QString script) = 0;
    virtual QString Invoke4(QString script) = 0;
    virtual QString Invoke5(QString script) = 0;
    virtual QString Invoke6(QString script) = 0;
    virtual QString Invoke7(QString script) = 0;
    virtual QString Invoke8(QString script) = 0;
};

}  // namespace velqo
