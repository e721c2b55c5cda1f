/*
 * Downloads the page images of one courseware in sequence, blocking the calling thread throughout.
 * Run asks for the image list with the id and token given at construction, then passes each entry
 * to DownloadImage. The outcome of a page goes only to the debug output, so a receiver of the
 * progress signal cannot tell a failed page from a stored one.
 */
#include "mirolan/backend/courseware_image_task.h"

#include "libbedrock/log_mask.h"
#include "mirolan/backend/page_image_fetch.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/api_post_connects.h"

#include <QDebug>

namespace velqo {

CoursewareImageTask::CoursewareImageTask() = default;

CoursewareImageTask::CoursewareImageTask(const QString& id, const QString& second, const QString& token)
    : id_(id), second_(second), token_(token)
{
}

void CoursewareImageTask::Run()
{
    const std::vector<CoursewareImage> images = FetchImageList();
    const int total = static_cast<int>(images.size());
    // Counted from 1 for the signal: three images report 1, 2 and 3 of 3, so the last report
    // reaches the total even when pages failed.
    for (int index = 1; index <= total; ++index) {
        const CoursewareImage& image = images[static_cast<std::size_t>(index - 1)];
        qDebug().noquote() << "download:" << QString::fromStdString(LogMask::Masked(image.imageUrl));
        const bool done = DownloadImage(image);
        qDebug() << done;
        emit SigProcess(index, total, id_);
    }
}

std::vector<CoursewareImage> CoursewareImageTask::FetchImageList()
{
    CoursewareImgListRequest request;
    request.set_token(token_.toStdString());
    request.set_coursewareUuid(id_.toStdString());
    CoursewareImgListConnect list_request(request);
    list_request.connect();
    CoursewareImgListResponseEx parser;
    // An empty result stands for a failed request, an error reply and a courseware without pages
    // alike.
    if (!parser.Deserialize(list_request.getResponse().c_str()))
        return {};
    const CoursewareImgListResponse& reply = parser.GetParseObjectRef();
    if (reply.hasError)
        return {};
    return reply.data;
}

bool CoursewareImageTask::DownloadImage(const CoursewareImage& image)
{
    if (image.imageUrl.empty())
        return false;
    // No handler is passed, so the reply text returned by the blocking Run is what tells the
    // outcome.
    const std::string outcome =
        PageImageFetch(image.imageUrl, image.coursewareUuid, image.imageMd5, image.imageName, nullptr)
            .Run(false);
    CoursewareImgResponseEx parser;
    return parser.Deserialize(outcome.c_str()) && !parser.GetParseObjectRef().hasError;
}

}  // namespace velqo

// The meta-object code here, not in the library's shared one: a program that
// uses this class then links only what the class uses.
#include "moc_courseware_image_task.cpp"
