#pragma once

#include "libpagehost/web_browser_widget.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velqo {

class LearnTestWidget;

// The web view that fills the main window: it shows the home page and is
// the client's half of the page bridge. It starts on the local loading
// page, which asks the bridge for the home page's address. The page calls
// "callClientFun" with one JSON text whose "requesttype" picks a handler of
// the request table; handlers answer the page through page functions,
// start uploads, or raise the signals the main window acts on.
class HomePageWebWidget : public WebBrowserWidget {
    Q_OBJECT
public:
    // A handler takes the request's top-level object and answers a text.
    using Handler = QString (HomePageWebWidget::*)(const QJsonObject& request);
    using RequestTable = std::vector<std::pair<int32_t, Handler>>;

    // Courseware larger than this is refused; larger than the second one
    // asks whether to go on.
    static constexpr qint64 kMaxCoursewareBytes = 104857600;
    static constexpr qint64 kSlowCoursewareBytes = 31457280;

    HomePageWebWidget(QWidget* parent, const QString& url);
    ~HomePageWebWidget() override;

    // The home page: the configured address, then token, first-login flag
    // and device, nothing encoded.
    virtual QString GetHomeUrl();
    // Tells the page how far an upload is.
    virtual void NotifyUploadPercent(QString file, qint64 bytes_sent, qint64 bytes_total);

    // Page functions the main window calls; each returns what the web view
    // answered.
    bool NotifyNavSelected();
    bool NotifyTipNull();
    bool NotifyHelp();

    // Replaces the page by the local page that says the network is gone.
    void ShowDisconnectedPage();
    // The local disconnected page (a file URL); tests point it elsewhere.
    QString DisconnectedPageAddress() const { return disconnected_page_; }
    void SetDisconnectedPageAddress(const QString& address) { disconnected_page_ = address; }

    // Opens a web address (http or https only) with the desktop's handler.
    bool OpenUrl(const QString& url);

    // Integer percent of an upload, truncated from single precision; 0
    // without a total.
    static int UploadPercent(qint64 bytes_sent, qint64 bytes_total);

    const RequestTable& GetRequestTable() const { return request_table_; }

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
    void OnUploadCoursewareState(uint state, QString msg);
    void OnUploadProgress(QString url, qlonglong bytes_sent, qlonglong bytes_total);
    // The page refreshes what it shows.
    void refreshHomePage();
    void OnDownloadTaskCount(int downloading_count, int total_count);
    void OnPreloadCoursewareProgress(int cur_index, int total_count, QString id);

    void loadFinished(bool ok) override;
    void loadError(int error_code) override;
    QString Invoke(QString request) override;

protected:
    // The courseware file the user picks; empty when cancelled.
    virtual QString ChooseCoursewareFile();
    virtual void StartCoursewareUpload(const QString& path);

    // Windows other parts of the client provide. The rating and comment
    // forms run modally, one at a time, and return when they close.
    virtual void OpenLearnTestWindow(const QString& url);
    virtual void RunStudentFeedback(const QString& course_uuid, const QString& teacher_name);
    virtual void RunTeacherFeedback(const QString& course_uuid);

    // Whether the page now shown may use the bridge.
    bool PageMayCall();

private:
    void BuildRequestTable();
    void CallPage(const QString& function, const QJsonObject& args);

    QString OnHomeUrl(const QJsonObject& request);
    QString OnUserInfo(const QJsonObject& request);
    QString OnClassRoomInfo(const QJsonObject& request);
    QString OnLearnTest(const QJsonObject& request);
    QString OnSignoutRequest(const QJsonObject& request);
    QString OnDeviceSettingRequest(const QJsonObject& request);
    QString OnUploadCourseware(const QJsonObject& request);
    QString OnOpenUrl(const QJsonObject& request);
    QString OnReSignInRequest(const QJsonObject& request);
    QString OnRefreshList(const QJsonObject& request);
    QString OnFeedbackRequest(const QJsonObject& request);
    QString OnIdPassword(const QJsonObject& request);
    QString OnNothing(const QJsonObject& request);
    QString OnStudentFeedback(const QJsonObject& request);
    QString OnTeacherFeedback(const QJsonObject& request);
    QString OnAboutRequest(const QJsonObject& request);
    QString OnDownloadInfo(const QJsonObject& request);
    QString OnShowDownloadListRequest(const QJsonObject& request);
    QString OnHideDownloadListRequest(const QJsonObject& request);
    QString OnNewDownloadTask(const QJsonObject& request);
    QString OnRefreshLink(const QJsonObject& request);
    QString OnDisconnected(const QJsonObject& request);
    QString OnProfilePhotoUrlRequest(const QJsonObject& request);
    QString OnPreloadCoursewareRequest(const QJsonObject& request);

    RequestTable request_table_;
    QString disconnected_page_;
    std::unique_ptr<LearnTestWidget> learn_test_;
};

}  // namespace velqo
