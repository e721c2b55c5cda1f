/*
 * Uploads courseware on one worker thread fed by two queues. A first upload sends the file, or a
 * PDF made from it; after a PDF went up, the original is copied to the temp folder and queued as a
 * follow-up, which waits until no first upload is left. mutex_ guards the queues, the flags and
 * the current task, connection_mutex_ the transfer in progress, and save_mutex_ the writing of the
 * state file. That file lets a later run resume follow-ups. Shutdown marks the queue as stopping,
 * cuts off the transfer, waits for the worker and then saves.
 */
#include "mirolan/backend/courseware_upload_manager.h"

#include "libbedrock/program_end.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/backend/courseware_folder.h"
#include "mirolan/backend/http_connect_callback.h"
#include "mirolan/backend/office_convert.h"
#include "mirolan/backend/session_store.h"

#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/directory_manager.h"
#include "libcomms/upload_courseware_connect_ex.h"
#include "libcomms/url_configurator.h"
#include "slideport/mso2pdf.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <chrono>
#include <memory>
#include <system_error>

namespace velqo {

namespace {

constexpr const char* kStateFileName = "buf.txt";

// Numbers tasks across the process. Only PushTask draws from it; tasks restored by LoadState
// bypass it.
std::atomic<int> g_next_task_id{1};

QString EndpointUrl(UrlConfigurator::Url key)
{
    return FromUtf8(UrlConfigurator::GetInstance()->GetUrl(key));
}

// The reply of an upload, or nothing when it is no reply or an error.
bool ReadSuccess(const QString& result, UploadCoursewareResponse& reply)
{
    UploadCoursewareResponseEx parser;
    if (!parser.Deserialize(result.toUtf8().constData()))
        return false;
    // Filled even when the reply carries an error, so callers must go by the return value.
    reply = parser.GetParseObject();
    return !reply.hasError;
}

// Whether path names a file directly in folder that the queue may resume
// from or delete: no link, not the state file.
bool IsQueueFileIn(const QString& folder, const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Comparing canonical parents resolves links and "..": with folder /a/temp, both
    // /a/temp/../x.pdf and /a/temp/sub/x.pdf are refused. The empty check matters because a
    // missing folder has an empty canonical path, and two empty paths would match.
    return !canonical.isEmpty() && file.isAbsolute() &&
           QFileInfo(file.absolutePath()).canonicalFilePath() == canonical &&
           file.fileName() != QLatin1String(kStateFileName) && !file.isSymLink();
}

// Replaces the state file at path in one step.
bool WriteStateFile(const QString& path, const UploadQueueState& state)
{
    const QByteArray text = QByteArray::fromStdString(WriteUploadQueueState(state));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // interrupted write leaves the earlier state readable.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qDebug().noquote() << "upload state: cannot write" << path;
        return false;
    }
    return true;
}

}  // namespace

CoursewareUploadManager* CoursewareUploadManager::GetInstance()
{
    // Never freed: a worker cut off at the program's end may still run.
    static CoursewareUploadManager* const instance = [] {
        // The carry-over must come before the constructor, which loads the state file from
        // temp_dir and starts working on it.
        DirectoryManagerImpl folders;
        const QString temp_dir = folders.GetUserDataDirPath() + QStringLiteral("/temp");
        // Earlier runs kept the queue beside the per-user root, not in it.
        CarryOver(folders.GetAppDataDirPath() + QStringLiteral("/temp"), temp_dir);
        return new CoursewareUploadManager(temp_dir);
    }();
    // Decided once, at the first call: the application object must exist by then, or no shutdown
    // step is registered for the rest of the run.
    static const bool registered = [] {
        // The worker's transfer needs Qt: stop it while Qt is still there.
        if (QCoreApplication::instance() != nullptr)
            ProgramEnd::Add(ProgramEnd::Stage::kUploads, "courseware uploads", [](int budget_ms) {
                return CoursewareUploadManager::GetInstance()->Shutdown(budget_ms);
            });
        return true;
    }();
    Q_UNUSED(registered);
    return instance;
}

CoursewareUploadManager::CoursewareUploadManager(const QString& temp_dir) : temp_dir_(temp_dir)
{
    EnsureDirectory(temp_dir_);
    // Loaded before the start, since a worker that found both lists empty would end at once.
    LoadState();
    StartWorker();
}

CoursewareUploadManager::~CoursewareUploadManager()
{
    Shutdown();
}

// Only queues the task. The worker checks whether the file exists when its turn comes, and
// StartWorker must follow if none is running.
bool CoursewareUploadManager::AddTask(const QString& path, int priority)
{
    if (path.isEmpty())
        return false;
    UploadTask task;
    task.origin_path = path.toStdString();
    task.priority = priority;
    PushTask(std::move(task));
    return true;
}

void CoursewareUploadManager::PushTask(UploadTask task)
{
    task.task_id = g_next_task_id++;
    std::lock_guard<std::mutex> lock(mutex_);
    // Follow-ups go to buf_list_, every other priority to work_list_, which is emptied first.
    if (task.priority == UploadTask::kSourceUpload)
        buf_list_.push_back(std::move(task));
    else
        work_list_.push_back(std::move(task));
}

// Picks like NextTaskOrFinish but leaves running_ and current_task_ alone, so a shutdown does not
// save a task taken this way.
bool CoursewareUploadManager::TakeNextTask(UploadTask& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<UploadTask>& list = !work_list_.empty() ? work_list_ : buf_list_;
    if (list.empty()) {
        out.priority = UploadTask::kNoTask;
        return false;
    }
    out = list.front();
    list.pop_front();
    return true;
}

bool CoursewareUploadManager::StartWorker()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return false;
    // The running worker takes new tasks from the lists by itself, so there is nothing to start.
    if (running_)
        return true;
    // A finished worker has left the lock for good; joining it is quick.
    if (worker_.joinable())
        worker_.join();
    try {
        // The lock is held until running_ is set below. The new thread's first look for a task
        // needs the same lock and so cannot clear the flag before it is set.
        worker_ = std::thread(&CoursewareUploadManager::WorkerLoop, this);
        worker_alive_ = true;
    } catch (const std::system_error& error) {
        // The tasks stay queued for the next start.
        qWarning() << "upload queue: no worker thread:" << error.what();
        return false;
    }
    running_ = true;
    return true;
}

bool CoursewareUploadManager::NextTaskOrFinish(UploadTask& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<UploadTask>& list = !work_list_.empty() ? work_list_ : buf_list_;
    // The check and the flag go together: a task pushed after this finds
    // the flag clear and starts a new worker.
    if (stopping_ || list.empty()) {
        running_ = false;
        return false;
    }
    // Taking the task off its list and making it current happen under one lock, so a save finds it
    // in one place or the other.
    out = list.front();
    list.pop_front();
    current_task_ = out;
    return true;
}

void CoursewareUploadManager::WorkerLoop()
{
    MsoInitialize();
    UploadTask task;
    while (NextTaskOrFinish(task)) {
        // Starts as true so that a task with any other priority is dropped instead of ending the
        // loop.
        bool settled = true;
        if (task.priority == UploadTask::kFirstUpload)
            settled = UploadCourseware(task);
        else if (task.priority == UploadTask::kSourceUpload)
            settled = UploadSource(task);
        // A task cut off by the shutdown stays current, to be saved. No
        // worker starts after the shutdown, so the flag is cleared here.
        if (!settled) {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
            break;
        }
        SetCurrentTask(UploadTask());
        // Rewrites the state file without the follow-up just dealt with, or the next run would
        // load it again. A first upload saves through QueueSourceUpload instead.
        if (task.priority == UploadTask::kSourceUpload)
            SaveState();
    }
    MsoUninitialize();
    std::lock_guard<std::mutex> lock(mutex_);
    worker_alive_ = false;
    worker_ended_.notify_all();
}

void CoursewareUploadManager::SetCurrentTask(const UploadTask& task)
{
    std::lock_guard<std::mutex> lock(mutex_);
    current_task_ = task;
}

// Returns whether the task is dealt with, not whether it succeeded: false is kept for an upload
// the shutdown cut off or prevented.
bool CoursewareUploadManager::UploadCourseware(const UploadTask& task)
{
    const QString origin = FromUtf8(task.origin_path);
    if (!QFileInfo(origin).isFile())
        return true;
    const QString original_name = QFileInfo(origin).fileName();
    QString file = origin;
    // "1" marks that a converted PDF is sent, "0" that the file goes up as it is. For a converted
    // lesson.pptx the request carries the PDF's path, the name lesson.pptx and the flag "1".
    QString flag = QStringLiteral("0");
    std::shared_ptr<IFileConvert> convert(CreateFileConvert());
    convert->SetFile(origin.toStdWString());
    std::wstring pdf;
    if (convert->Convert(pdf)) {
        file = QString::fromStdWString(pdf);
        flag = QStringLiteral("1");
    }
    UploadCoursewareRequest request;
    request.set_token(SessionStore::Instance()->GetToken());
    request.set_originalFile(file.toStdString());
    request.set_originalName(original_name.toStdString());
    // On the stack, yet used by the connection: EndUpload must delete the connection before this
    // function returns.
    UploadCoursewareCallback callback;
    auto* connection = new UploadCoursewareConnectEx(request);
    QObject::connect(connection, &UploadCoursewareConnectEx::SigProgress, BackendServer::GetInstance(),
                     &BackendServer::SigUploadProgress, Qt::DirectConnection);
    connection->SetUrl(EndpointUrl(UrlConfigurator::req_upload_courseware_new));
    connection->AppendHttpPart(QStringLiteral("isOriginalFile"), flag);
    connection->SetResponseHandler(&callback);
    bool settled = false;
    if (BeginUpload(connection)) {
        connection->Connect(false);
        UploadCoursewareResponse reply;
        settled = ReadSuccess(connection->GetResult(), reply);
        // Only a PDF upload needs the follow-up, since with "0" the original has already been
        // sent. The uuid in the reply ties the original to its courseware.
        if (settled && flag == QLatin1String("1") && !reply.data.coursewareUuid.empty()) {
            QString copy_path;
            if (CopyToTemp(origin, copy_path))
                QueueSourceUpload(task, copy_path, reply.data.coursewareUuid);
        }
        // A failure without a shutdown counts as settled and is not retried; a failure during one
        // returns false, so the task stays current and is saved.
        settled = settled || !Stopping();
    }
    EndUpload();
    // The flag check protects the user's own file: without a conversion, file is still the origin
    // path.
    if (flag == QLatin1String("1"))
        QFile::remove(file);
    return settled;
}

bool CoursewareUploadManager::UploadSource(const UploadTask& task)
{
    const QString copy = FromUtf8(task.temp_path);
    // Checked again before use, because this path is deleted after a successful upload. A task
    // whose copy is gone or lies elsewhere is dropped as settled.
    if (!IsInTempDir(copy) || !QFileInfo(copy).isFile())
        return true;
    UploadCoursewareRequest request;
    request.set_token(SessionStore::Instance()->GetToken());
    request.set_originalFile(task.temp_path);
    // The bytes come from the copy, whose name is a generated id, so the name is taken from the
    // original path.
    request.set_originalName(QFileInfo(FromUtf8(task.origin_path)).fileName().toStdString());
    auto* connection = new UploadCoursewareConnectEx(request);
    connection->SetUrl(EndpointUrl(UrlConfigurator::req_upload_courseware_source_last));
    connection->AppendHttpPart(QStringLiteral("coursewareUuid"), FromUtf8(task.file_id));
    bool settled = false;
    if (BeginUpload(connection)) {
        connection->Connect(false);
        UploadCoursewareResponse reply;
        if (ReadSuccess(connection->GetResult(), reply)) {
            QFile::remove(copy);
            settled = true;
        }
        // A failure is not retried; a cut-off upload is resumed next time.
        settled = settled || !Stopping();
    }
    EndUpload();
    return settled;
}

bool CoursewareUploadManager::BeginUpload(UploadCoursewareConnectEx* connection)
{
    std::lock_guard<std::mutex> lock(connection_mutex_);
    delete connection_;
    connection_ = connection;
    // The shutdown marks itself before it looks here: either it sees this
    // connection and cuts it off, or this sees the mark and does not start.
    return !stopping_;
}

// Must follow BeginUpload even when that returned false, as the connection is already stored by
// then. It is detached under the lock and deleted outside it, so Shutdown can no longer reach it
// and does not wait for the deletion.
void CoursewareUploadManager::EndUpload()
{
    UploadCoursewareConnectEx* finished = nullptr;
    {
        std::lock_guard<std::mutex> lock(connection_mutex_);
        finished = connection_;
        connection_ = nullptr;
    }
    delete finished;
}

void CoursewareUploadManager::QueueSourceUpload(const UploadTask& task, const QString& copy_path,
                                                const std::string& courseware_uuid)
{
    // Copying the task keeps origin_path, which UploadSource needs for the file name; PushTask
    // gives the copy a new id.
    UploadTask follow_up = task;
    follow_up.priority = UploadTask::kSourceUpload;
    follow_up.temp_path = copy_path.toStdString();
    follow_up.file_id = courseware_uuid;
    PushTask(std::move(follow_up));
    // Saved at once, so the follow-up and its copy are on record even if the process ends before
    // the upload.
    SaveState();
}

bool CoursewareUploadManager::CopyToTemp(const QString& source, QString& out)
{
    const QFileInfo info(source);
    if (!info.isFile())
        return false;
    // completeSuffix keeps everything after the first dot: week.v2.pptx becomes "{id}.v2.pptx".
    // out is set even when the copying below fails.
    out =
        QFileInfo(QStringLiteral("%1/%2.%3")
                      .arg(temp_dir_, QUuid::createUuid().toString(QUuid::WithBraces), info.completeSuffix()))
            .absoluteFilePath();
    return QFile::copy(source, out);
}

QString CoursewareUploadManager::StateFilePath() const
{
    return temp_dir_ + "/" + kStateFileName;
}

bool CoursewareUploadManager::IsInTempDir(const QString& path) const
{
    return IsQueueFileIn(temp_dir_, path);
}

// True means nothing is left to carry over; after false, the earlier state file stays for another
// attempt at a later start.
bool CoursewareUploadManager::CarryOver(const QString& earlier_dir, const QString& temp_dir)
{
    const QString earlier_state = earlier_dir + "/" + kStateFileName;
    // If both paths led to one folder, the merge would double every task and the removal at the
    // end would delete the state file just written.
    if (QFileInfo(earlier_dir).canonicalFilePath() == QFileInfo(temp_dir).canonicalFilePath() ||
        !QFileInfo(earlier_state).isFile())
        return true;
    UploadQueueState carried;
    QFile earlier(earlier_state);
    if (!earlier.open(QIODevice::ReadOnly) ||
        !ReadUploadQueueState(earlier.readAll().toStdString(), carried)) {
        qDebug().noquote() << "upload state: cannot carry over" << earlier_state;
        return false;
    }
    earlier.close();
    const QString state_path = temp_dir + "/" + kStateFileName;
    UploadQueueState merged;
    QFile present(state_path);
    // A state file that cannot be opened, as on a first run, leaves merged empty and the
    // carry-over goes on.
    if (present.open(QIODevice::ReadOnly) && !ReadUploadQueueState(present.readAll().toStdString(), merged)) {
        // Never written over: the queue's own loading reports it.
        qDebug().noquote() << "upload state: cannot carry over into" << state_path;
        return false;
    }
    present.close();
    if (!EnsureDirectory(temp_dir))
        return false;
    // The copies of follow-ups move along; anything else in the earlier
    // folder is not the queue's and stays. A copy that cannot move keeps
    // its task there.
    UploadQueueState left;
    for (UploadTask& task : carried.buf_list) {
        const QString copy = FromUtf8(task.temp_path);
        if (IsQueueFileIn(earlier_dir, copy)) {
            const QString moved = QDir(temp_dir).absoluteFilePath(QFileInfo(copy).fileName());
            // The copy may already be in place when an earlier carry-over stopped before its state
            // was written. Otherwise it is renamed or, failing that, copied and removed.
            if (QFileInfo::exists(moved) || QFile::rename(copy, moved) ||
                (QFile::copy(copy, moved) && QFile::remove(copy))) {
                task.temp_path = moved.toStdString();
            } else {
                left.buf_list.push_back(task);
                continue;
            }
        }
        // A path that is not a queue file of the earlier folder is carried unchanged; LoadState
        // then decides whether to accept it.
        merged.buf_list.push_back(task);
    }
    merged.work_list.insert(merged.work_list.end(), carried.work_list.begin(), carried.work_list.end());
    // The merged state is written before the earlier file is changed, so a failure here loses no
    // task.
    if (!WriteStateFile(state_path, merged))
        return false;
    if (!left.buf_list.empty()) {
        // Only the follow-ups that could not move remain listed; keeping the others too would
        // carry them over twice.
        WriteStateFile(earlier_state, left);
        return false;
    }
    QFile::remove(earlier_state);
    QDir().rmdir(earlier_dir);  // only when nothing else is left there
    return true;
}

bool CoursewareUploadManager::LoadState()
{
    QFile file(StateFilePath());
    // No file to read is the normal case when nothing was saved, and counts as success.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    UploadQueueState state;
    if (!ReadUploadQueueState(file.readAll().toStdString(), state)) {
        qDebug() << "read last state failed";
        return false;
    }
    std::deque<UploadTask> resumed;
    for (UploadTask& task : state.buf_list) {
        // Only copies the queue made itself are sent, and later deleted.
        if (task.priority != UploadTask::kSourceUpload || !IsInTempDir(FromUtf8(task.temp_path))) {
            qDebug().noquote() << "upload state: follow-up refused:" << FromUtf8(task.temp_path);
            continue;
        }
        resumed.push_back(std::move(task));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaced rather than extended, so loading again through Resume does not list waiting
    // follow-ups twice.
    buf_list_ = std::move(resumed);
    return true;
}

bool CoursewareUploadManager::SaveState()
{
    UploadQueueState state;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state.work_list.assign(work_list_.begin(), work_list_.end());
        state.buf_list.assign(buf_list_.begin(), buf_list_.end());
        // The current task has left its list. During a shutdown it goes back to the front, where
        // it was taken from.
        if (stopping_ && current_task_.priority != UploadTask::kNoTask) {
            auto& list =
                current_task_.priority == UploadTask::kSourceUpload ? state.buf_list : state.work_list;
            list.insert(list.begin(), current_task_);
        }
    }
    // mutex_ is released before the disk write so that queueing need not wait for it; save_mutex_
    // keeps two writers apart.
    std::lock_guard<std::mutex> lock(save_mutex_);
    WriteStateFile(StateFilePath(), state);
    return true;
}

bool CoursewareUploadManager::Resume()
{
    LoadState();
    return StartWorker();
}

// True says the task is queued, even when no worker could be started for it.
bool CoursewareUploadManager::AddTaskAndStart(const QString& path, int priority)
{
    if (!AddTask(path, priority))
        return false;
    StartWorker();
    return true;
}

bool CoursewareUploadManager::Shutdown(int timeout_ms)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A repeated call neither waits nor saves again; it only tells whether the worker has
        // ended.
        if (shut_down_)
            return !worker_alive_;
        shut_down_ = true;
        stopping_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(connection_mutex_);
        // EndUpload needs this lock to detach the connection, so it cannot be deleted before the
        // call is posted. Qt drops a call still pending when its object is deleted.
        if (connection_ != nullptr) {
            UploadCoursewareConnectEx* connection = connection_;
            // On the worker's thread, inside its wait: the cut-off upload is
            // no failure to report.
            QMetaObject::invokeMethod(
                connection,
                [connection] {
                    connection->SetResponseHandler(nullptr);
                    connection->Stop();
                },
                Qt::QueuedConnection);
        }
    }
    bool ended = true;
    if (worker_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        // A negative timeout skips the timed wait and joins without limit. Otherwise wait_for
        // returns the predicate's value, so false means the worker was still alive when time ran
        // out.
        ended = timeout_ms < 0 || worker_ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                                         [this] { return !worker_alive_; });
        // Released before the join, because the worker takes this mutex once more on its way out.
        lock.unlock();
        if (ended)
            worker_.join();
        else
            worker_.detach();  // ends with the process; the instance is never freed
    }
    // Saved last, after the worker ended or was given up, so an upload that was cut off or is
    // still hanging is included as the current task.
    SaveState();
    return ended;
}

bool CoursewareUploadManager::IsRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

int CoursewareUploadManager::PendingFirstUploads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts waiting tasks only; the one being uploaded has already left the list.
    return static_cast<int>(work_list_.size());
}

int CoursewareUploadManager::PendingSourceUploads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(buf_list_.size());
}

}  // namespace velqo
