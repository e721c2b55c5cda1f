#pragma once

#include "libcomms/upload_connect.h"

#include "libbedrock/api/courseware_records.h"

namespace velqo {

class HttpConnCallback;

// Uploads a courseware source document as the parts "token", "originalFile"
// (the file) and "originalName", to the courseware-upload endpoint. The
// result is the server's reply, or after a failure an UploadCoursewareResponse
// envelope with hasError. Owned and deleted by its creator.
class UploadCoursewareConnectEx : public UploadConnect {
    Q_OBJECT
public:
    explicit UploadCoursewareConnectEx(const UploadCoursewareRequest& request);
    ~UploadCoursewareConnectEx() override;

    // Asynchronous: returns at once. Blocking: returns when finished.
    void Connect(bool asynchronous);
    void OnFinished(bool success, QString url, QString file_path);

    // Not owned.
    HttpConnCallback* GetResponseHandler() const;
    void SetResponseHandler(HttpConnCallback* handler);

protected:
    // The parts are all made by the constructor; the body is complete only
    // when the source file could be opened, so nothing is posted without it.
    bool GenerateDataBody() override;

private:
    HttpConnCallback* handler_ = nullptr;
    bool source_opened_ = false;
};

}  // namespace velqo
