/*
 * Runs one page download from start to self-deletion. Connect either reports an existing verified
 * file at once or starts the base class transfer; both ways end in SigFinished, which calls
 * OnFinished. That method checks the file, stores the reply text, calls the handler and releases
 * the object. In a blocking Connect the release is put off until the local event loop has ended.
 */
#include "libcomms/courseware_img_connect_ex.h"

#include "libbedrock/log_mask.h"
#include "libcomms/http_conn_callback.h"
#include "libcomms/safe_save_path.h"
#include "libcomms/struct_json_writer.h"

#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/modal_hook.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>

namespace velqo {

CoursewareImgConnectEx::CoursewareImgConnectEx(const CoursewareImgRequest& request)
    : DownloadConnect(FromUtf8(request.coursewareImgUrl_), FromUtf8(request.coursewareImgPath_)),
      md5_(FromUtf8(request.md5_)),
      courseware_id_(FromUtf8(request.courware_id_))
{
    // Connected first on purpose: Qt runs slots in connection order, so in a blocking Connect the
    // result is stored and the handler has run before the local loop is told to quit.
    connect(this, &DownloadConnect::SigFinished, this, &CoursewareImgConnectEx::OnFinished);
}

CoursewareImgConnectEx::~CoursewareImgConnectEx() = default;

void CoursewareImgConnectEx::Connect(bool asynchronous)
{
    if (HasVerifiedCopy()) {
        // The signal reaches OnFinished directly, so the handler has already been called when
        // Connect returns, even for an asynchronous call.
        emit SigFinished(true, GetUrl(), GetSavePath());
        return;
    }
    if (asynchronous) {
        Start();
        return;
    }
    QEventLoop loop;
    bool finished = false;
    // With the loop as context object the connection ends with it, so the captured locals are not
    // touched after Connect returns.
    connect(this, &DownloadConnect::SigFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // Must be set before Start, which can finish at once, for instance when the address is
    // refused.
    waiting_ = true;
    Start();
    // A quit before exec has no effect, so entering the loop after such an early finish would wait
    // for a signal that has already been sent.
    if (!finished) {
        ModalHook::NestedLoop nested;
        loop.exec();
    }
    waiting_ = false;
    // Deleting from inside the local loop would pull the object away before
    // Connect returns; the caller's own loop does it instead.
    if (release_due_)
        deleteLater();
}

bool CoursewareImgConnectEx::HasVerifiedCopy() const
{
    const QString path = GetSavePath();
    // The path is checked before the file is touched. Without a verify function no existing file
    // counts as verified, and the page is downloaded again.
    return IsSafeSavePath(path) && QFileInfo(path).isFile() && verify_ && verify_(path);
}

void CoursewareImgConnectEx::OnFinished(bool success, QString url, QString save_path)
{
    qDebug().noquote() << "download finished:" << success << "," << save_path << "," << LogMask::Masked(url);
    CoursewareImgResponse response;
    // The checks below can only add an error, never clear one, so a failed transfer stays failed.
    response.hasError = !success;
    response.data.coursewarePath = save_path.toStdString();
    response.data.coursewareUrl = url.toStdString();
    response.data.courseware_id = courseware_id_.toStdString();
    if (!IsSafeSavePath(save_path)) {
        // Never hand such a path to the check: it would read outside.
        response.hasError = true;
        response.message = "invalid save path";
    } else if (verify_ && !verify_(save_path)) {
        response.hasError = true;
        response.message = "Integrity verify failed";
    }
    StructJsonWriter writer;
    const std::string text = writer.Serialize(response);
    result_ = QString::fromStdString(text);
    if (handler_) {
        // An exception from the handler must not skip ReleaseSelf, or the object would never be
        // deleted, nor pass through Qt's signal code.
        try {
            handler_->handle(text);
        } catch (...) {
            qWarning() << "libcomms: courseware page handler failed";
        }
    }
    ReleaseSelf();
}

void CoursewareImgConnectEx::ReleaseSelf()
{
    if (waiting_)
        release_due_ = true;
    else
        deleteLater();
}

QString CoursewareImgConnectEx::GetCoursewareId() const
{
    return courseware_id_;
}
void CoursewareImgConnectEx::SetCoursewareId(const QString& id)
{
    courseware_id_ = id;
}
QString CoursewareImgConnectEx::GetMd5() const
{
    return md5_;
}
void CoursewareImgConnectEx::SetMd5(const QString& md5)
{
    md5_ = md5;
}
QString CoursewareImgConnectEx::GetResult() const
{
    return result_;
}
void CoursewareImgConnectEx::SetResult(const QString& result)
{
    result_ = result;
}
CoursewareImgConnectEx::Verify CoursewareImgConnectEx::GetVerify() const
{
    return verify_;
}
void CoursewareImgConnectEx::SetVerify(Verify verify)
{
    // Without a function here a finished download is accepted on the transfer's own result.
    verify_ = std::move(verify);
}
HttpConnCallback* CoursewareImgConnectEx::GetResponseHandler() const
{
    return handler_;
}
void CoursewareImgConnectEx::SetResponseHandler(HttpConnCallback* handler)
{
    handler_ = handler;
}

}  // namespace velqo
