/*
 * Declares the concrete page widget: it implements the WebWidget interface and adds download
 * control with three download signals. Subclasses react to the page by overriding Invoke and the
 * virtual load slots, while the download signals can be connected from outside.
 */
#pragma once

#include "libpagehost/web_widget.h"

class QHBoxLayout;

namespace velqo {

class QCefWebView;

// The page widget over a QCefWebView; it is its view's invoke handler.
// Of the callJavaScript family only (name, wide text) reaches the page:
// the script overloads run nothing and only compute their results.
class QCefViewWidget : public WebWidget {
    Q_OBJECT
public:
    explicit QCefViewWidget(const QString& url, QWidget* parent = nullptr);
    ~QCefViewWidget() override;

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
    // The script-only, bool and QString overloads end up here, as do the forms with two or three
    // page arguments, so an override of this one serves them all.
    bool callJavaScript(const QString& script, QVariant& result) override;
    bool callJavaScript(const QString& script, ScriptCallback* callback) override;

    virtual void CancelDownloadTask(unsigned int id);
    virtual void ContinueDownloadTask(unsigned int id, const QString& path);

    // Lends the view; the widget still owns it and deletes it in its destructor.
    QCefWebView* view() const { return view_; }

signals:
    // Relayed unchanged from the view's signal of the same name, so the parameter types must stay
    // matched to it.
    void SigDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                             int complete_percent, qlonglong current_speed, uint id);
    void SigBeforeDownloadTask(uint task_id, QString suggest_name, QString url);
    void SigDownloadTaskEnd(uint task_id);

public slots:
    void addObjectToJavaScript(QString id);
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
    // Owned; created in the constructor and null again only once the destructor has deleted it.
    QCefWebView* view_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
};

}  // namespace velqo
