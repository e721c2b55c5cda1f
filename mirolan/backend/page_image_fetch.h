#pragma once

// Fetches one courseware page image into "<courseware folder>/<uuid>/
// <imageName>". A copy there that passes the digest check is kept without
// any traffic. Otherwise the image is downloaded into a temporary file
// beside its place, checked, and only then renamed over the place, so the
// place never holds a partial or unchecked picture and two fetches of one
// page never write into each other. The outcome is a CoursewareImgResponse
// text whose path is always the page's place.

#include <QString>

#include <string>

namespace velqo {

class CoursewareImgConnectEx;
class HttpConnCallback;
class PageImageCommit;

class PageImageFetch {
public:
    // handler receives the outcome on the transfer's thread; not owned.
    PageImageFetch(const std::string& image_url, const std::string& courseware_uuid, const std::string& md5,
                   const std::string& image_name, HttpConnCallback* handler);
    // Drops a transfer that was never run.
    ~PageImageFetch();
    PageImageFetch(const PageImageFetch&) = delete;
    PageImageFetch& operator=(const PageImageFetch&) = delete;

    // The transfer, for connecting its progress before Run; null when the
    // names are refused. It deletes itself once finished.
    CoursewareImgConnectEx* Transfer() const { return transfer_; }
    // The page's place; empty when the names are refused.
    QString Path() const { return path_; }

    // Asynchronous: returns at once with an empty text (a refusal is still
    // handed to the handler at once). Blocking: returns the outcome text.
    std::string Run(bool async);

private:
    std::string Refusal() const;

    std::string url_;
    std::string courseware_uuid_;
    HttpConnCallback* handler_;
    QString path_;
    CoursewareImgConnectEx* transfer_ = nullptr;
    PageImageCommit* commit_ = nullptr;
};

// Deletes what the calling thread's finished transfers left for its event
// loop; a worker thread without one calls it before it ends.
void ReleaseFinishedTransfers();

}  // namespace velqo
