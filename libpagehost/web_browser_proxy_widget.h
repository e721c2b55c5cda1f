/*
 * Declares a page widget that has a QCefViewWidget inside instead of deriving from it. Callers use
 * it through the WebWidget interface; what that interface lacks, such as the download signals and
 * commands, is reached through inner().
 */
#pragma once

#include "libpagehost/web_widget.h"

class QVBoxLayout;

namespace velqo {

class QCefViewWidget;

// Forwards every operation to an inner QCefViewWidget, which its layout
// holds. Page requests reach the inner widget's Invoke, not this one's.
class WebBrowserProxyWidget : public WebWidget {
    Q_OBJECT
public:
    // The parent given here does not come to own the proxy, so whoever creates it must delete it
    // or place it under another widget.
    WebBrowserProxyWidget(const QString& url, QWidget* parent);
    explicit WebBrowserProxyWidget(QWidget* parent = nullptr);
    ~WebBrowserProxyWidget() override;

    void load(const QString& url) override;
    void setUrl(const QString& url) override;
    QString url() override;
    void reload() override;
    bool callJavaScript(const QString& name, const QString& a, const QString& b, const QString& c) override;
    bool callJavaScript(const QString& name, const QString& a, const QString& b) override;
    bool callJavaScript(const QString& name, const std::wstring& text) override;
    bool callJavaScript(const QString& name, const QString& a, ScriptCallback* callback) override;
    bool callJavaScript(const QString& script, QString& result) override;
    bool callJavaScript(const QString& script, bool& result) override;
    bool callJavaScript(const QString& script) override;
    bool callJavaScript(const QString& script, QVariant& result) override;
    bool callJavaScript(const QString& script, ScriptCallback* callback) override;

    // Valid as long as the proxy, whose destructor deletes it.
    QCefViewWidget* inner() const { return inner_; }

public slots:
    void loadStarted() override;
    void loadFinished(bool ok) override;
    void linkClicked(QUrl url) override;
    void loadError(int error_code) override;
    QString Invoke(QString script) override;
    QString Invoke2(QString script) override;
    QString Invoke3(QString script) override;
    QString Invoke4(QString script) override;
    QString Invoke5(QString script) override;
    QString Invoke6(QString script) override;
    QString Invoke7(QString script) override;
    QString Invoke8(QString script) override;

private:
    QCefViewWidget* inner_ = nullptr;
    // Belongs to the widget once setLayout has taken it, hence no delete in the destructor.
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace velqo
