/*
 * Sends a courseware document by way of the base class's upload and passes the outcome to a
 * handler. The constructor makes all the parts, Connect starts the transfer, and the base's
 * SigFinished leads to OnFinished, which turns a failure into a JSON envelope before the handler
 * sees it. The blocking form waits in a nested event loop for that same signal.
 */
#include "libcomms/upload_courseware_connect_ex.h"

#include "libbedrock/log_mask.h"
#include "libcomms/http_conn_callback.h"
#include "libcomms/struct_json_writer.h"
#include "libcomms/url_configurator.h"

#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/modal_hook.h"

#include <QDebug>
#include <QEventLoop>

namespace velqo {

UploadCoursewareConnectEx::UploadCoursewareConnectEx(const UploadCoursewareRequest& request)
{
    const std::string url =
        UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::req_upload_courseware_source);
    SetUrl(FromUtf8(url));
    SetFilePath(FromUtf8(request.originalFile));
    AppendHttpPart(QStringLiteral("token"), FromUtf8(request.token));
    source_opened_ = AppendFilePart(QStringLiteral("originalFile"), GetFilePath());
    AppendHttpPart(QStringLiteral("originalName"), FromUtf8(request.originalName));
    // Connected first, so in a blocking Connect the handler has run before the loop is told to
    // quit.
    connect(this, &UploadConnect::SigFinished, this, &UploadCoursewareConnectEx::OnFinished);
}

UploadCoursewareConnectEx::~UploadCoursewareConnectEx()
{
    disconnect(this, &UploadConnect::SigFinished, this, &UploadCoursewareConnectEx::OnFinished);
}

bool UploadCoursewareConnectEx::GenerateDataBody()
{
    return source_opened_;
}

void UploadCoursewareConnectEx::Connect(bool asynchronous)
{
    if (asynchronous) {
        Start();
        return;
    }
    QEventLoop loop;
    bool finished = false;
    connect(this, &UploadConnect::SigFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    Start();
    // Start can fail and emit at once, before the loop runs; quit() would then have no effect and
    // exec() would wait for a signal already past.
    if (!finished) {
        ModalHook::NestedLoop nested;
        loop.exec();
    }
    qDebug() << "block finished;";
}

void UploadCoursewareConnectEx::OnFinished(bool success, QString url, QString file_path)
{
    qDebug().noquote() << "upload finished:" << success << "," << file_path << "," << LogMask::Masked(url);
    if (!success) {
        UploadCoursewareResponse response;
        response.hasError = true;
        // The server's text when it sent one; else why nothing was sent.
        response.message = !GetResult().isEmpty() ? GetResult().toStdString()
                           : source_opened_       ? std::string()
                                                  : "open file failed";
        StructJsonWriter writer;
        SetResult(QString::fromStdString(writer.Serialize(response)));
    }
    if (!handler_)
        return;
    // An exception must not travel through Qt's signal delivery; in a blocking Connect it would
    // also skip the slot that ends the loop.
    try {
        handler_->handle(GetResult().toStdString());
    } catch (...) {
        qWarning() << "libcomms: courseware upload handler failed";
    }
}

HttpConnCallback* UploadCoursewareConnectEx::GetResponseHandler() const
{
    return handler_;
}
// Set it before Connect, which can report a failure during the call.
void UploadCoursewareConnectEx::SetResponseHandler(HttpConnCallback* handler)
{
    handler_ = handler;
}

}  // namespace velqo
