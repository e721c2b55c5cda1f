#pragma once

#include "mirolan/backend/reply_metatypes.h"

#include "libuiparts/shadow_move_widget.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

class QPixmap;
class QTimer;

namespace velqo {

class ClassroomEnterWidget;
class ClassroomPresenter;
class DownloadWidget;
class HomePageWebWidget;
class MainMenu;
class TitleWidget;

// The client's home window after a normal login: the role's title bar above
// the home page, framed by a separate shadow window. It acts on what the
// home page, the title bar and the menus ask for: dialogs, sign-out (which
// restarts the client), the logged-in-elsewhere notice, the lesson's record
// file and the already-newest notice another program may send.
class MainWindow : public ShadowMoveWidget {
    Q_OBJECT
public:
    // How long after the first show the window nudges its size once, so the
    // page lays itself out again.
    static constexpr int kDelayedShowMs = 2000;
    static constexpr int kPreferredWidth = 1069;
    static constexpr int kPreferredHeight = 605;
    // The data word of the already-newest notice.
    static constexpr quint64 kAlreadyNewestWord = 1001;
    // The entering dialog's delay before its first attempt, and the wait
    // between hiding this window and showing the classroom.
    static constexpr int kEnterDelayMs = 1000;
    static constexpr int kLessonStartDelayMs = 500;
    // How often a lesson that waits for the one before to go looks again.
    static constexpr int kClosingLessonRetryMs = 20;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool InitializeWindow() override;

    // The role's bar, made on the first call.
    virtual TitleWidget* CreateTitleWidget();
    // The lesson's presenter of the session's role, made when none is
    // stored; the member.
    virtual ClassroomPresenter* CreateClassroomPresenter();
    // The role's entering dialog, a child of this window: the teacher's, the
    // student's, none for the staff roles.
    virtual ClassroomEnterWidget* CreateClassroomEnterWidget();
    // The home page, made on the first call on the local loading page.
    virtual HomePageWebWidget* CreateHomePageWidget();

    // The fixed size for a screen's available area.
    static QSize FixedSizeFor(const QSize& available);
    // The local loading page the home page starts on, for a role.
    static QString StartPageAddress(int role);
    // Where a lesson's record file lies: the day's record folder and the
    // channel id, made safe to be one file name.
    static QString RecordFilePath(const std::string& comm_channel_id);

    // Brings the shadow and then this window to the front, so this one ends
    // above its shadow; without a shadow this window alone.
    void ActivateWithShadow();
    // The longer logged-in-elsewhere notice, with its advice to change the
    // password (the notice shown is the short one).
    static QString ForcedOfflineNotice();

    void SetDelayedShowInterval(int milliseconds) { delayed_show_ms_ = milliseconds; }
    void SetEnterDelays(int enter_ms, int lesson_start_ms)
    {
        enter_delay_ms_ = enter_ms;
        lesson_start_delay_ms_ = lesson_start_ms;
    }
    bool IsClosingAllowed() const { return closing_allowed_; }
    QTimer* GetDelayedShowTimer() const { return delayed_show_timer_; }
    MainMenu* GetMainMenu() const { return main_menu_.get(); }
    DownloadWidget* GetDownloadWidget() const { return download_widget_; }

    // The save dialog of a download ("保存为"): the chosen path with native
    // separators, empty when the user cancelled.
    static QString AskSavePath(const QString& proposal, const QString& filter);

signals:
    void sigUploadRecordfile(QString id);
    void SigDownloadTaskCount(int downloading_count, int total_count);
    void SigEnterClassroom(bool success);

public slots:
    void showWidget();
    void OnRefreshCurrentWebPage();
    void OnMinimizeWidget();
    void OnMaximizeWidget();
    void OnCloseWidget();
    void OnShowMainMenu();
    void OnQuestionBank();
    void OnUserHelp();
    void OnFeedbackMenuItem();
    void OnAboutMenuItem();
    void OnLogOutMenuItem();
    void OnMouseRelease();
    void OnReSignIn(uint value);
    void OnDeviceSetting();
    void OnShowAbout();
    void OnShowFeedback();
    void OnSignout(bool msgbox);
    void OnEnterClassroom(QString course_id);
    void OnProfilePhotoUrl(QString url);
    void OnMainMenuDeviceSettings();
    void OnMainMenuUpdate();
    void OnMainMenuSignout();
    void OnMainMenuOnlineHelp();
    void OnMainMenuOfficalHome();
    void OnMainMenuFeedback();
    void OnMainMenuAboutUs();
    void OnTrayMenuDeviceSettings();
    void OnTrayMenuUpdate();
    void OnTrayMenuFeedback();
    void OnTrayMenuAboutUs();
    void OnTrayMenuSignout();
    void ShowClassRoomWidget(EnterCourseRoomResponse response);
    // The facade's flag is true when the upload failed.
    void OnUploadRecordFileState(bool upload_failed);
    void OnEnterClassroomRet(EnterCourseRoomResponse response);
    void OnSignoutByRemoteLogin(uint value);
    void OnClassroomClosed();
    void OnRetryEnterClassroom(QString course_id);
    void OnProfilePhoto(QPixmap* pixmap);
    void OnDelayShowTimeOut();
    void iconIsActived(QSystemTrayIcon::ActivationReason reason);
    void UploadRecordFile();
    void OnShowDownloadList(bool show);
    void OnDownloadProgress(QString file_path, qlonglong total_bytes, qlonglong complete_bytes,
                            int complete_percent, qlonglong current_speed, uint id);
    void OnCancelDownloadTask(uint task_id);
    void OnBeforeDownloadTask(uint task_id, QString suggest_name, QString url);
    void OnDownloadTaskEnd(uint task_id);
    void StartNewDownloadTask(QString url, QString name);
    // A data word another program sent (see copy_data_word.h): 1001 shows
    // the already-newest notice, every other word is taken silently.
    void OnCopyDataWord(quint64 word);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The running lesson; null when none runs. The window deletes it.
    ClassroomPresenter* classroom_presenter_ = nullptr;
    // A closed lesson's presenter on its way out: it goes before another
    // lesson starts, since it lets go of devices the next one takes.
    QPointer<ClassroomPresenter> closing_presenter_;
    // Made by CreateHomePageWidget.
    HomePageWebWidget* home_page_ = nullptr;

private:
    int Role() const;
    void ConnectTitleBar();
    void ConnectMainMenu();
    void ConnectHomePage();
    void ConnectSession();
    // The download list and the web view's download notifications.
    void ConnectDownloads();
    // Tells the page how many downloads run and how many rows the list has.
    void ReportDownloadCounts();
    void BuildLayout();
    void EndLesson();
    // The lesson's end no longer reaches this window.
    void DetachLesson();
    // Closes the page and the window, then restarts when this window is
    // the presenter's (the normal run).
    void SignOutAndRestart();

    TitleWidget* title_ = nullptr;
    std::unique_ptr<MainMenu> main_menu_;
    DownloadWidget* download_widget_ = nullptr;
    bool closing_allowed_ = true;
    bool first_show_pending_ = true;
    QTimer* delayed_show_timer_ = nullptr;
    int delayed_show_ms_ = kDelayedShowMs;
    // The record file being uploaded: the one deleted once it is stored.
    QString uploading_record_file_;
    bool remote_login_notice_open_ = false;
    int enter_delay_ms_ = kEnterDelayMs;
    int lesson_start_delay_ms_ = kLessonStartDelayMs;
    // What the entering workers report to: cleared when the window goes,
    // so a late worker reaches nothing.
    struct WorkerTarget;
    std::shared_ptr<WorkerTarget> worker_target_;
};

}  // namespace velqo
