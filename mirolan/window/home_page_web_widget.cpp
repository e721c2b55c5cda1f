/*
 * Drives the home page in both directions. Requests from the page enter at Invoke, which parses
 * the JSON, finds the handler by number, checks the page now shown and then calls the handler with
 * the whole request. News for the page, such as upload reports and download counts, goes out
 * through CallPage as a function name and one compact JSON argument. A failed load leads to the
 * local disconnected page. The home page's address is put together from the configured address and
 * the login data each time it is asked for.
 */
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/learn_test_widget.h"

#include "libbedrock/log_mask.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/api/serializable.h"
#include "libbedrock/directory_manager.h"
#include "libcomms/url_configurator.h"
#include "libpagehost/allowed_pages.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonValue>
#include <QUrl>

#include <glog/logging.h>

#include <algorithm>
#include <string>

namespace velqo {

namespace {

// Begins with a slash because it is appended straight to the application directory path.
const char kDisconnectedPage[] = "/html/disconnected/disconnected.html";

}  // namespace

HomePageWebWidget::HomePageWebWidget(QWidget* parent, const QString& url)
    : WebBrowserWidget(url, parent),
      disconnected_page_(QUrl::fromLocalFile(DirectoryManagerImpl().GetApplicationDirPath() +
                                             QLatin1String(kDisconnectedPage))
                             .toString())
{
    BuildRequestTable();
    connect(BackendServer::GetInstance(), &BackendServer::SigPreloadCoursewareProgress, this,
            &HomePageWebWidget::OnPreloadCoursewareProgress, Qt::UniqueConnection);
}

// Defaulted here rather than in the header, because deleting learn_test_ needs the full
// LearnTestWidget type, which the header only declares.
HomePageWebWidget::~HomePageWebWidget() = default;

// Invoke takes the first entry with a matching number, so a number listed twice would never reach
// its second row; the order of the rows is otherwise free. One handler may serve several numbers,
// as OnUserInfo does for 0 and 5.
void HomePageWebWidget::BuildRequestTable()
{
    using H = HomePageWebWidget;
    // clang-format off
    request_table_ = {
        {100, &H::OnHomeUrl},
        {0, &H::OnUserInfo},
        {5, &H::OnUserInfo},
        {2, &H::OnClassRoomInfo},
        {9, &H::OnLearnTest},
        {10, &H::OnSignoutRequest},
        {11, &H::OnDeviceSettingRequest},
        {12, &H::OnUploadCourseware},
        {13, &H::OnOpenUrl},
        {14, &H::OnReSignInRequest},
        {15, &H::OnRefreshList},
        {16, &H::OnFeedbackRequest},
        {17, &H::OnIdPassword},
        {18, &H::OnNothing},
        {19, &H::OnStudentFeedback},
        {20, &H::OnNothing},
        {21, &H::OnNothing},
        {22, &H::OnTeacherFeedback},
        {23, &H::OnNothing},
        {24, &H::OnAboutRequest},
        {29, &H::OnShowDownloadListRequest},
        {30, &H::OnHideDownloadListRequest},
        {31, &H::OnNewDownloadTask},
        {26, &H::OnDownloadInfo},
        {32, &H::OnRefreshLink},
        {33, &H::OnDisconnected},
        {34, &H::OnProfilePhotoUrlRequest},
        {35, &H::OnPreloadCoursewareRequest},
    };
    // clang-format on
}

// Bad JSON, an unknown number and a page that may not call all give an empty text, so the page
// cannot tell them apart, nor from a handler that has nothing to answer.
QString HomePageWebWidget::Invoke(QString request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QString();
    // Valid JSON that is an array rather than an object becomes an empty object here, so it goes
    // on as type 0.
    const QJsonObject object = document.object();
    // A missing key or a value that is no number counts as 0.
    const int32_t type = object.value(QLatin1String("requesttype")).toInt(0);
    const auto entry = std::find_if(request_table_.begin(), request_table_.end(),
                                    [type](const auto& candidate) { return candidate.first == type; });
    if (entry == request_table_.end())
        return QString();
    if (!PageMayCall())
        return QString();
    return (this->*(entry->second))(object);
}

bool HomePageWebWidget::PageMayCall()
{
    // The bridge serves only allowed pages; this holds the same line for
    // a request that reaches the widget another way.
    const QString page = url();
    if (AllowedPages::Contains(QUrl(page)))
        return true;
    // The address is masked because the home page's own address carries the login token.
    LOG(WARNING) << "home page: a request of " << LogMask::Masked(page.toStdString())
                 << " refused, the page may not use the bridge";
    return false;
}

void HomePageWebWidget::CallPage(const QString& function, const QJsonObject& args)
{
    callJavaScript(function, QString::fromStdString(CompactJson(args)).toStdWString());
}

QString HomePageWebWidget::GetHomeUrl()
{
    UserInfo user;
    UserManager::GetInstance()->GetUserInfo(user);
    const std::string configured =
        UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::client_homepage_xp);
    // "token=" is appended directly, so the configured address must already end in its query
    // separator. An address "X?", the token "abc" and a first login give
    // "X?token=abc&isFirst=true&device=pc".
    return QString::fromStdString(configured) + QStringLiteral("token=") +
           QString::fromStdString(GetLoginUserRecord()->token) + QStringLiteral("&isFirst=") +
           (user.isFirst_ ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("&device=") +
           QStringLiteral("pc");
}

int HomePageWebWidget::UploadPercent(qint64 bytes_sent, qint64 bytes_total)
{
    if (bytes_total <= 0)
        return 0;
    // The clamp below comes before the cast because converting a float outside the range of int is
    // undefined. 300 of 200 bytes gives 150 and is held at 100; 1 of 3 gives 33.3 and becomes 33.
    const float percent = static_cast<float>(bytes_sent) / static_cast<float>(bytes_total) * 100.0f;
    // A report past its total (or below zero) stays a percent.
    return static_cast<int>(std::clamp(percent, 0.0f, 100.0f));
}

void HomePageWebWidget::NotifyUploadPercent(QString file, qint64 bytes_sent, qint64 bytes_total)
{
    QJsonObject args;
    args.insert(QStringLiteral("percent"), UploadPercent(bytes_sent, bytes_total));
    // Only the last part of the path goes to the page: "a/b.ppt" becomes "b.ppt".
    args.insert(QStringLiteral("fileName"), QFileInfo(file).fileName());
    CallPage(QStringLiteral("uploadPercent"), args);
}

bool HomePageWebWidget::NotifyNavSelected()
{
    return callJavaScript(QStringLiteral("navSelected"), std::wstring());
}

bool HomePageWebWidget::NotifyTipNull()
{
    return callJavaScript(QStringLiteral("tipNull"), std::wstring());
}

bool HomePageWebWidget::NotifyHelp()
{
    return callJavaScript(QStringLiteral("help"), std::wstring());
}

void HomePageWebWidget::OnUploadCoursewareState(uint state, QString)
{
    QJsonObject args;
    // QJsonValue has no constructor for an unsigned int, so the call would be ambiguous without
    // the cast; qint64 holds every uint value.
    args.insert(QStringLiteral("state"), static_cast<qint64>(state));
    CallPage(QStringLiteral("uploadCallback"), args);
}

void HomePageWebWidget::OnUploadProgress(QString url, qlonglong bytes_sent, qlonglong bytes_total)
{
    NotifyUploadPercent(url, bytes_sent, bytes_total);
}

void HomePageWebWidget::refreshHomePage()
{
    callJavaScript(QStringLiteral("refreshCallback"), std::wstring(L"888"));
}

void HomePageWebWidget::OnDownloadTaskCount(int downloading_count, int total_count)
{
    // With 0 tasks running and 3 in all, the page gets num 0, show false and have true.
    QJsonObject args;
    args.insert(QStringLiteral("num"), downloading_count);
    args.insert(QStringLiteral("show"), downloading_count != 0);
    args.insert(QStringLiteral("have"), total_count != 0);
    CallPage(QStringLiteral("downloadNum"), args);
}

void HomePageWebWidget::OnPreloadCoursewareProgress(int cur_index, int total_count, QString id)
{
    qDebug().noquote() << id + QStringLiteral(", current progress: ") + QString::number(cur_index) +
                              QStringLiteral("//") + QString::number(total_count);
}

void HomePageWebWidget::loadFinished(bool ok)
{
    if (ok)
        emit sigMainWindowRefresh();
}

void HomePageWebWidget::loadError(int error_code)
{
    // The disconnected page failing itself would fail again on every load.
    if (QUrl(url()) == QUrl(disconnected_page_)) {
        LOG(WARNING) << "home page: the disconnected page did not load (" << error_code << "); not reloaded";
        return;
    }
    ShowDisconnectedPage();
}

void HomePageWebWidget::ShowDisconnectedPage()
{
    load(disconnected_page_);
}

bool HomePageWebWidget::OpenUrl(const QString& url)
{
    // The desktop's handler would also take file and other schemes, so the text is checked before
    // it is passed on. An address without a scheme, such as a bare host name, is refused too,
    // because it parses as a path with neither scheme nor host.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        LOG(WARNING) << "home page: only web addresses are opened, refused: "
                     << LogMask::Masked(url.toStdString());
        return false;
    }
    return QDesktopServices::openUrl(address);
}

}  // namespace velqo
