#pragma once

// The backend calls that move a file: three multipart uploads and the
// digest-checked download of one courseware page.

#include "libcomms/http_method_connects.h"

#include "libbedrock/api/courseware_records.h"
#include "libbedrock/api/recording_records.h"

#include <string>

namespace velqo {

// A log file to upload: the login token and the file's path (UTF-8).
struct UploadLogFileRequest {
    std::string token;
    std::string file;
};

// Form values "token", "originalFile" and "pdfFile" and the record's file.
// A blocking send posts the courseware form (the source document and its
// PDF as file parts); an asynchronous one the method class's plain upload.
class UploadCoursewareConnect : public HttpUploadFileConnect {
public:
    explicit UploadCoursewareConnect(const UploadCoursewareRequest& request);

protected:
    void process() override;
};

class UploadLogFileConnect : public HttpUploadFileConnect {
public:
    explicit UploadLogFileConnect(const UploadLogFileRequest& request);
};

class UploadRecordFileConnect : public HttpUploadFileConnect {
public:
    explicit UploadRecordFileConnect(const UploadRecordFileRequest& request);
};

// The page's own URL (no endpoint), target path and expected MD5.
class CoursewareImgConnect : public HttpDownloadFileConnect {
public:
    explicit CoursewareImgConnect(const CoursewareImgRequest& request);
};

}  // namespace velqo
