#pragma once

#include "libpagehost/web_browser_widget.h"

#include <QString>

namespace velqo {

// The web view that fills the main window: it shows the home page and is
// the client's half of the page bridge. It starts on the local loading
// page, which asks the bridge for the home page's address. The signals are
// the page's requests that the main window acts on.
class HomePageWebWidget : public WebBrowserWidget {
    Q_OBJECT
public:
    HomePageWebWidget(QWidget* parent, const QString& url);
    ~HomePageWebWidget() override;

    // Page functions the main window calls; each returns what the web view
    // answered.
    bool NotifyNavSelected();
    bool NotifyTipNull();
    bool NotifyHelp();

signals:
    void Signout(bool msgbox);
    void sigUploadRecordFile();
    void reSignIn(uint value);
    void sigMainWindowRefresh();
    void DeviceSetting();
    void SigShowMainWindow();
    void SigShowDownloadList(bool bshow);
    void SigEnterClassroom(QString course_id);
    void SigStartNewDownloadTask(QString url, QString file_name);
    void SigReqDownloadInfo();
    void SigAbout();
    void SigFeedback();
    void SigProfilePhotoUrl(QString url);
    void SigPreloadCourseware(QString courseware_id);

public slots:
    // The page refreshes what it shows.
    void refreshHomePage();
};

}  // namespace velqo
