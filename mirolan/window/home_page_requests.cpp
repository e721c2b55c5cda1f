// The handlers of the home page's request table.
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/feedback_form_runner.h"
#include "mirolan/window/learn_test_widget.h"

#include "libbedrock/log_mask.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"

#include "libbedrock/api/serializable.h"
#include "libbedrock/modal_hook.h"
#include "libuiparts/message_functions.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <glog/logging.h>

#include <memory>

namespace velqo {

namespace {

// A missing "data", or one that is no object, gives an empty object, and Text on that gives an
// empty string, so absent keys need no check in the handlers. Mind the level each handler reads:
// "jscallback", "type" and the "url" of OnOpenUrl sit at the top of the request, while the "url"
// of OnLearnTest sits under "data".
QJsonObject Data(const QJsonObject& request)
{
    return request.value(QLatin1String("data")).toObject();
}

QString Text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

QString Compact(const QJsonObject& object)
{
    return QString::fromStdString(CompactJson(object));
}

}  // namespace

QString HomePageWebWidget::OnHomeUrl(const QJsonObject& request)
{
    // The page gets the address twice, through the function it named in "jscallback" and as the
    // return value. The address carries the login token, so only its masked form is logged.
    const QString url = GetHomeUrl();
    callJavaScript(Text(request, "jscallback"), url.toStdWString());
    qDebug().noquote() << LogMask::Masked(url);
    return url;
}

QString HomePageWebWidget::OnUserInfo(const QJsonObject& request)
{
    // The answer is put together from two sources: token and name come from the login record, role
    // and first-login flag from the user store.
    UserInfo user;
    UserManager* store = UserManager::GetInstance();
    store->GetUserInfo(user);
    const LoginUserRecord* record = GetLoginUserRecord();
    QJsonObject info;
    info.insert(QStringLiteral("token"), QString::fromStdString(record->token));
    info.insert(QStringLiteral("role"), store->GetRole());
    info.insert(QStringLiteral("username"), QString::fromStdString(record->userName));
    info.insert(QStringLiteral("isFirst"), user.isFirst_);
    const QString text = Compact(info);
    callJavaScript(Text(request, "jscallback"), text.toStdWString());
    return text;
}

QString HomePageWebWidget::OnClassRoomInfo(const QJsonObject& request)
{
    LOG(INFO) << "HomePageWebWidget::OnClassRoomInfo(requestjson) "
              << LogMask::Masked(Compact(request).toStdString());
    const QJsonObject data = Data(request);
    const QString course_uuid = Text(data, "courseUuid");
    const QJsonObject item = data.value(QLatin1String("value")).toObject();
    const QString item_text = Compact(item);
    LOG(INFO) << "HomePageWebWidget::OnClassRoomInfo() item: " << LogMask::Masked(item_text.toStdString());
    // A course the store cannot read still opens the entering dialog.
    UserManager::GetInstance()->SetCourseInfo(item_text.toStdString());
    // The course is stored before the signal goes out, because a directly connected slot runs
    // inside the emit and would otherwise find the store not yet updated.
    emit SigEnterClassroom(course_uuid);
    return QString();
}

QString HomePageWebWidget::OnLearnTest(const QJsonObject& request)
{
    OpenLearnTestWindow(Text(Data(request), "url"));
    return QString();
}

void HomePageWebWidget::OpenLearnTestWindow(const QString& url)
{
    LearnTestWidget::Open(learn_test_, url);
}

QString HomePageWebWidget::OnSignoutRequest(const QJsonObject& request)
{
    // A missing or non-boolean "msgbox" counts as false.
    emit Signout(Data(request).value(QLatin1String("msgbox")).toBool(false));
    return QString();
}

QString HomePageWebWidget::OnDeviceSettingRequest(const QJsonObject&)
{
    emit DeviceSetting();
    return QString();
}

QString HomePageWebWidget::OnUploadCourseware(const QJsonObject&)
{
    const QString path = ChooseCoursewareFile();
    const qint64 size = path.isEmpty() ? 0 : QFileInfo(path).size();
    const int role = UserManager::GetInstance()->GetRole();
    // Both limits are exclusive: a file of exactly 104857600 bytes is not refused but still gets
    // the question, and one of exactly 31457280 bytes goes up without it. The refusal has to be
    // tested first, since a file over the larger limit is over the smaller one too.
    if (size > kMaxCoursewareBytes) {
        showInformation(this, QStringLiteral("您的课件大于100M"), QStringLiteral("确认"), true, role);
        return QString();
    }
    if (size > kSlowCoursewareBytes) {
        const auto answer = showQuestion(
            this, QStringLiteral("您的课件大于30M，上传速度较慢，请转换为PDF后再上传，是否继续上传？"),
            QStringLiteral("确认继续"), QStringLiteral("取消上传"), role);
        if (answer == QMessageBox::No)
            return QString();
    }
    StartCoursewareUpload(path);
    return QString();
}

QString HomePageWebWidget::ChooseCoursewareFile()
{
    // The dialog is a child of this widget and exec spins a nested event loop, in which the parent
    // can be destroyed and take the dialog with it. The QPointer then turns null, which is why the
    // lambda and the code after it test it again; deleting a null pointer does nothing.
    QPointer<QFileDialog> dialog = new QFileDialog(
        this, QStringLiteral("打开课件"), QString(),
        QStringLiteral("office document (*.pdf *.ppt *.pptx *.doc *.docx);;Image(*.png *.jpg *.jpeg)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const int result = ModalHook::Run(dialog, [&dialog] { return dialog ? dialog->exec() : 0; });
    QString path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().first();
    delete dialog.data();
    return path;
}

void HomePageWebWidget::StartCoursewareUpload(const QString& path)
{
    BackendServer* facade = BackendServer::GetInstance();
    // The connections outlast the upload and this runs again for the next one; without
    // UniqueConnection a second upload would report each state and percent to the page twice. They
    // are made before the request so that no early report is missed.
    connect(facade, &BackendServer::SigUploadCoursewareState, this,
            &HomePageWebWidget::OnUploadCoursewareState, Qt::UniqueConnection);
    connect(facade, &BackendServer::SigUploadProgress, this, &HomePageWebWidget::OnUploadProgress,
            Qt::UniqueConnection);
    facade->ReqUploadCourseware(path.toUtf8().toStdString(), true);
}

QString HomePageWebWidget::OnOpenUrl(const QJsonObject& request)
{
    OpenUrl(Text(request, "url"));
    return QString();
}

QString HomePageWebWidget::OnReSignInRequest(const QJsonObject&)
{
    emit reSignIn(0);
    return QString();
}

QString HomePageWebWidget::OnRefreshList(const QJsonObject& request)
{
    const QString type = Text(request, "type");
    // The store takes the list as a number, 0 for "course" and 1 for "courseware"; any other type
    // refreshes nothing.
    if (type == QLatin1String("course"))
        UserManager::GetInstance()->RefreshListAsync(0);
    else if (type == QLatin1String("courseware"))
        UserManager::GetInstance()->RefreshListAsync(1);
    return QString();
}

QString HomePageWebWidget::OnFeedbackRequest(const QJsonObject&)
{
    emit SigFeedback();
    return QString();
}

// The page's "id" and "password" are not used by anything of the client.
QString HomePageWebWidget::OnIdPassword(const QJsonObject&)
{
    return QString();
}

// Fills the table for types 18, 20, 21 and 23, so they count as known requests and still go
// through the page check in Invoke.
QString HomePageWebWidget::OnNothing(const QJsonObject&)
{
    return QString();
}

QString HomePageWebWidget::OnStudentFeedback(const QJsonObject& request)
{
    RunStudentFeedback(Text(request, "courseUuid"), Text(request, "teacherName"));
    return QString();
}

void HomePageWebWidget::RunStudentFeedback(const QString& course_uuid, const QString& teacher_name)
{
    // The form is created without a parent and handed over: FeedbackFormRunner deletes it in both
    // outcomes, so no pointer to it may be kept. The call returns once the form has closed, or at
    // once if another one is open.
    FeedbackFormRunner::Run(new StudentFeedbackWidget(course_uuid, teacher_name, nullptr));
}

QString HomePageWebWidget::OnTeacherFeedback(const QJsonObject& request)
{
    RunTeacherFeedback(Text(request, "courseUuid"));
    return QString();
}

void HomePageWebWidget::RunTeacherFeedback(const QString& course_uuid)
{
    FeedbackFormRunner::Run(new TeacherFeedbackWidget(course_uuid, QString(), nullptr));
}

QString HomePageWebWidget::OnAboutRequest(const QJsonObject&)
{
    emit SigAbout();
    return QString();
}

QString HomePageWebWidget::OnDownloadInfo(const QJsonObject&)
{
    emit SigReqDownloadInfo();
    return QString();
}

QString HomePageWebWidget::OnShowDownloadListRequest(const QJsonObject&)
{
    // Showing and hiding share one signal; its flag is true here and false in the handler below.
    emit SigShowDownloadList(true);
    return QString();
}

QString HomePageWebWidget::OnHideDownloadListRequest(const QJsonObject&)
{
    emit SigShowDownloadList(false);
    return QString();
}

QString HomePageWebWidget::OnNewDownloadTask(const QJsonObject& request)
{
    const QJsonObject data = Data(request);
    emit SigStartNewDownloadTask(Text(data, "url"), Text(data, "coursewareName"));
    return QString();
}

QString HomePageWebWidget::OnRefreshLink(const QJsonObject&)
{
    QJsonObject args;
    // The address is built anew for each request, so it carries the token the login record holds
    // at that moment.
    args.insert(QStringLiteral("link"), GetHomeUrl());
    CallPage(QStringLiteral("refreshCallback"), args);
    return QString();
}

QString HomePageWebWidget::OnDisconnected(const QJsonObject&)
{
    ShowDisconnectedPage();
    return QString();
}

QString HomePageWebWidget::OnProfilePhotoUrlRequest(const QJsonObject& request)
{
    emit SigProfilePhotoUrl(Text(Data(request), "url"));
    return QString();
}

QString HomePageWebWidget::OnPreloadCoursewareRequest(const QJsonObject& request)
{
    emit SigPreloadCourseware(Text(Data(request), "id"));
    return QString();
}

}  // namespace velqo
