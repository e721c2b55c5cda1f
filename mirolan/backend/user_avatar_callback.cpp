#include "mirolan/backend/user_avatar_callback.h"

#include "mirolan/backend/backend_server.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace velqo {

UserAvatarCallback::UserAvatarCallback(QString path) : path_(std::move(path)) {}

void UserAvatarCallback::handle(const std::string& body)
{
    const auto reply = ParseResponse<CoursewareImgResponse, CoursewareImgResponseEx>(body);
    const QString path = path_.isEmpty() ? QString::fromStdString(reply.data.coursewarePath) : path_;
    std::optional<QImage> picture;
    // QImage, not QPixmap: this may run on a worker thread.
    if (!reply.hasError && !path.isEmpty() && QFileInfo(path).isFile())
        picture = QImage(path);
    // Our own file goes in any case (a failed download may leave one).
    if (picture || !path_.isEmpty())
        QFile::remove(path);
    BackendServer::GetInstance()->EmitUserAvatar(std::move(picture));
}

}  // namespace velqo
