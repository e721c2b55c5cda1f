// The facade's courseware transfers: the upload entry of the upload queue,
// page images, whole-courseware downloads and the preload.

#include "mirolan/backend/backend_server.h"

#include "mirolan/backend/courseware_folder.h"
#include "mirolan/backend/courseware_image_task.h"
#include "mirolan/backend/courseware_preload.h"
#include "mirolan/backend/courseware_upload_manager.h"
#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/page_image_fetch.h"
#include "mirolan/backend/response_callback_registry.h"
#include "mirolan/backend/session_store.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/courseware_img_connect_ex.h"
#include "libcomms/detached_workers.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>

namespace velqo {

namespace {

// How many of the most recently updated coursewares a preload fetches.
constexpr std::size_t kPreloadCount = 2;

// A detached worker of the network client's registry (joined at shutdown);
// false when no thread could be made.
bool StartWorker(std::function<void()> work)
{
    try {
        // The try covers only the start of the thread; work itself runs later on the worker,
        // outside its reach.
        DetachedWorkers::Instance().Start([work = std::move(work)] {
            work();
            ReleaseFinishedTransfers();
        });
        return true;
    } catch (const std::exception& error) {
        qWarning() << "courseware transfer: no worker thread:" << error.what();
        return false;
    }
}

}  // namespace

// True means the file is queued, not that it is uploaded; the transfer happens later on the
// queue's worker.
bool BackendServer::ReqUploadCourseware(const std::string& path, bool async)
{
    Q_UNUSED(async);
    // Fetched before the checks, so even a refused path makes the queue, whose constructor takes
    // up the follow-ups saved by an earlier run.
    CoursewareUploadManager* queue = CoursewareUploadManager::GetInstance();
    const QFileInfo file(QString::fromStdString(path));
    if (path.empty() || !file.isFile())
        return false;
    // A file of exactly 100 MiB (104857600 bytes) is still queued; one byte more is refused.
    if (file.size() > CoursewareUploadManager::kMaxUploadBytes) {
        UploadCoursewareStateCallback().handle(kUploadSizeNotAllowed, file.fileName().toStdString());
        return false;
    }
    // Push before start: a worker ends when it finds nothing to do, so one started first could be
    // gone before the task arrives.
    queue->AddTask(file.filePath(), UploadTask::kFirstUpload);
    queue->StartWorker();
    return true;
}

bool BackendServer::ReqCoursewareImg(const std::string& imageUrl, const std::string& coursewareUuid,
                                     const std::string& md5, const std::string& imageName, bool async)
{
    if (imageUrl.empty())
        return false;
    // The registry's one page callback serves every page; a transfer never
    // deletes its handler.
    PageImageFetch fetch(imageUrl, coursewareUuid, md5, imageName,
                         registry_->GetCallback(ResponseCallbackRegistry::kCoursewareImg));
    // Names refused as path parts leave no transfer. Run is still called, because it is what
    // reports the error to the callback.
    if (fetch.Transfer() == nullptr) {
        fetch.Run(async);
        return false;
    }
    // Connected before Run because a blocking Run returns only when the transfer is over. The
    // direct connection passes progress on from whichever thread emits it.
    QObject::connect(fetch.Transfer(), &CoursewareImgConnectEx::SigProgress, this,
                     &BackendServer::SigDownloadProgress, Qt::DirectConnection);
    fetch.Run(async);
    return true;
}

bool BackendServer::ReqCoursewareImages(const Courseware& courseware, int start, int end)
{
    const int count = static_cast<int>(courseware.coursewareImages.size());
    // With 5 images, start -2 and end 9 become 0 and 5, while start 4 and end 2 become 4 and 4, an
    // empty range that counts as success.
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    if (start == end)
        return true;
    StartWorker([this, courseware, start, end] {
        for (int index = start; index < end; ++index) {
            const CoursewareImage& image = courseware.coursewareImages[static_cast<std::size_t>(index)];
            // Blocking here keeps the pages in order. The result is not looked at, so a failed
            // page does not stop the next one.
            ReqCoursewareImg(image.imageUrl, image.coursewareUuid, image.imageMd5, image.imageName, false);
            ReleaseFinishedTransfers();
        }
    });
    return true;
}

bool BackendServer::DownloadCourseware(const std::string& coursewareId)
{
    if (!IsSafePathPart(coursewareId)) {
        qDebug().noquote() << "download courseware refused:" << QString::fromStdString(coursewareId);
        return false;
    }
    return StartWorker([this, coursewareId] {
        CoursewareImageTask task(QString::fromStdString(coursewareId), QString(),
                                 QString::fromStdString(SessionStore::Instance()->GetToken()));
        // Progress goes out on the facade's own thread.
        const QMetaObject::Connection relay =
            QObject::connect(&task, &CoursewareImageTask::SigProcess, this,
                             &BackendServer::SigPreloadCoursewareProgress, Qt::QueuedConnection);
        task.Run();
        QObject::disconnect(relay);
    });
}

bool BackendServer::PreloadCourseware(const QString& coursewareId)
{
    return DownloadCourseware(coursewareId.toStdString());
}

bool BackendServer::PreloadCoursewares()
{
    // True says only that the worker started; a list that cannot be had shows up in the debug
    // output alone.
    return StartWorker([this] {
        std::vector<Courseware> list;
        if (!FetchCoursewareList(SessionStore::Instance()->GetToken(), list)) {
            qDebug() << "preload failed: get information fail";
            return;
        }
        // Each call starts a worker of its own, so the chosen coursewares load side by side and
        // this worker does not wait for them.
        for (const Courseware& courseware : NewestCoursewares(std::move(list), kPreloadCount))
            DownloadCourseware(courseware.coursewareUuid);
    });
}

}  // namespace velqo
