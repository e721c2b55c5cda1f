#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace velqo {

// One page of the web engine as a view sees it. The engine lives in a
// library of its own, loaded when the first view is made (EngineLibrary),
// so that a program links no part of it and starts without it.
class EngineBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~EngineBrowser() override;

    // The widget that shows the page; a child of the view.
    virtual QWidget* widget() const = 0;

    virtual void Load(const QUrl& url) = 0;
    virtual void Reload() = 0;
    virtual QUrl Url() const = 0;
    // The target of the latest main-frame navigation let through.
    virtual QUrl LastNavigation() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // Has the page's channel world announce itself again (after a load).
    virtual void AnnounceBridge() = 0;

    // Lets the announced download id write into path; false for an unknown
    // task or an empty path.
    virtual bool ContinueDownload(uint id, const QString& path) = 0;
    virtual void CancelDownload(uint id) = 0;

signals:
    void LoadStarted();
    void LoadFinished(bool ok);
    void UrlChanged(const QUrl& url);
    // A main-frame navigation to the request scheme, handed over instead of
    // navigated, one event-loop turn later.
    void UrlRequested(const QUrl& url);
    void SigBeforeDownloadTask(uint task_id, QString suggest_name, QString url);
    void SigDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                             int complete_percent, qlonglong current_speed, uint id);
    void SigDownloadTaskEnd(uint task_id);
};

}  // namespace velqo
