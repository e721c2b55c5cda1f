/*
 * Turns upload and download records into file transfers. Each upload constructor hands its base
 * class an endpoint and the file path as a wide string, then adds the token and any other form
 * values with addArg. The download takes its address from the record itself, not from the endpoint
 * table.
 */
#include "libcomms/api_transfer_connects.h"

#include "libcomms/url_configurator.h"

#include "libbedrock/utf8_text.h"

#include <QString>

#include <stdexcept>

namespace velqo {

namespace {

std::string Endpoint(UrlConfigurator::Url key)
{
    return UrlConfigurator::GetInstance()->GetUrl(key);
}

// Malformed UTF-8 must not make a constructor throw; such a path names no
// file either way, so a lossy conversion is good enough.
std::wstring WidePath(const std::string& path)
{
    try {
        return s2ws(path);
    } catch (const std::range_error&) {
        // Invalid bytes become U+FFFD here: the bytes 61 FF 62 give three characters, with the
        // replacement in the middle. Exceptions other than std::range_error still leave the
        // function.
        return QString::fromUtf8(path.data(), static_cast<int>(path.size())).toStdWString();
    }
}

}  // namespace

UploadCoursewareConnect::UploadCoursewareConnect(const UploadCoursewareRequest& request)
    : HttpUploadFileConnect(Endpoint(UrlConfigurator::req_upload_courseware_source), WidePath(request.file))
{
    addArg("token", request.token);
    addArg("originalFile", request.originalFile);
    addArg("pdfFile", request.pdfFile);
}

void UploadCoursewareConnect::process()
{
    // Without an engine the send ends here and nothing is posted.
    HttpClientProxy* engine = getClientProxy();
    if (engine == nullptr)
        return;
    // The lambda captures the local engine pointer by reference, so it must run before process
    // returns.
    Guarded([&] {
        Args parts = getArgs();
        engine->UploadCourseware(getRequestUrl().c_str(), parts);
    });
}

UploadLogFileConnect::UploadLogFileConnect(const UploadLogFileRequest& request)
    : HttpUploadFileConnect(Endpoint(UrlConfigurator::req_upload_log_file), WidePath(request.file))
{
    addArg("token", request.token);
}

UploadRecordFileConnect::UploadRecordFileConnect(const UploadRecordFileRequest& request)
    : HttpUploadFileConnect(Endpoint(UrlConfigurator::req_upload_record_file), WidePath(request.file))
{
    addArg("token", request.token);
    addArg("courseUuid", request.courseUuid);
}

CoursewareImgConnect::CoursewareImgConnect(const CoursewareImgRequest& request)
    : HttpDownloadFileConnect(request.coursewareImgUrl_, WidePath(request.coursewareImgPath_), std::string())
{
    SetMd5(request.md5_);
}

}  // namespace velqo
