// The queue side of one upload_queue_bench run, a program of its own so that
// it loads what a process holding the upload queue needs and nothing of the
// benchmark: logs the teacher in, then (given a file) sends it through a
// queue kept in queue_folder and waits for the server's reply.
//   upload_queue_child ACCOUNT PASSWORD QUEUE_FOLDER [FILE]
#include "bench/mirolan/upload_queue_login.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/courseware_upload_manager.h"

#include <QCoreApplication>
#include <QEventLoop>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 64;
    QCoreApplication app(argc, argv);
    if (!bench::LogInTeacher(argv[1], argv[2]))
        return 2;
    if (argc < 5)
        return 0;
    velqo::CoursewareUploadManager queue(QString::fromUtf8(argv[3]));
    bool ok = false;
    QEventLoop loop;
    QObject::connect(velqo::BackendServer::GetInstance(), &velqo::BackendServer::SigReqUploadCoursewareRet,
                     &loop, [&](velqo::UploadCoursewareResponse reply) {
                         ok = !reply.hasError;
                         loop.quit();
                     });
    queue.AddTaskAndStart(QString::fromUtf8(argv[4]), velqo::UploadTask::kFirstUpload);
    loop.exec();
    return ok ? 0 : 1;
}
