#pragma once

#include "libcomms/download_connect.h"

#include "libbedrock/api/courseware_records.h"

#include <QString>

#include <functional>

namespace velqo {

class HttpConnCallback;

// Fetches one courseware page unless a verified copy is already there, and
// turns the outcome into a CoursewareImgResponse text for the handler. The
// object deletes itself (deleteLater) once finished: callers create it with
// new, never delete it and never keep the pointer. After a blocking Connect
// the result can still be read until control returns to an event loop.
class CoursewareImgConnectEx : public DownloadConnect {
    Q_OBJECT
public:
    using Verify = std::function<bool(const QString& path)>;

    explicit CoursewareImgConnectEx(const CoursewareImgRequest& request);
    ~CoursewareImgConnectEx() override;

    // Asynchronous: returns at once. Blocking: returns when finished.
    void Connect(bool asynchronous);
    void OnFinished(bool success, QString url, QString save_path);

    QString GetCoursewareId() const;
    void SetCoursewareId(const QString& id);
    QString GetMd5() const;
    void SetMd5(const QString& md5);
    QString GetResult() const;
    void SetResult(const QString& result);
    Verify GetVerify() const;
    void SetVerify(Verify verify);
    // Not owned.
    HttpConnCallback* GetResponseHandler() const;
    void SetResponseHandler(HttpConnCallback* handler);

private:
    bool HasVerifiedCopy() const;
    void ReleaseSelf();

    QString md5_;
    QString result_;
    QString courseware_id_;
    Verify verify_;
    HttpConnCallback* handler_ = nullptr;
    bool waiting_ = false;      // inside the blocking Connect's local loop
    bool release_due_ = false;  // finished while waiting
};

}  // namespace velqo
