#pragma once

// The courseware upload queue: one worker thread at a time uploads the
// queued files one after the other. An Office document goes up as the PDF
// it converts to; its original follows in a second, lower-priority upload
// that names the courseware the PDF became. Pending follow-ups survive the
// program in "buf.txt" in the queue's folder.

#include "mirolan/backend/upload_task.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velqo {

class UploadCoursewareConnectEx;

class CoursewareUploadManager {
public:
    // Files above this size are refused.
    static constexpr qint64 kMaxUploadBytes = 104857600;

    // The process-wide queue over "temp" of the per-user root, made on first
    // use (what an earlier run left in "<APPDATA>/temp" carried over, its
    // state loaded, its worker started); it is shut down when the Qt
    // application object goes, and destroyed at exit.
    static CoursewareUploadManager* GetInstance();

    // A queue over a folder of its own: creates the folder, loads the state
    // found there and starts the worker.
    explicit CoursewareUploadManager(const QString& temp_dir);
    // Shutdown, then the lists go.
    ~CoursewareUploadManager();
    CoursewareUploadManager(const CoursewareUploadManager&) = delete;
    CoursewareUploadManager& operator=(const CoursewareUploadManager&) = delete;

    // Queues path as a task of priority; false for an empty path.
    bool AddTask(const QString& path, int priority);
    // Numbers the task and appends it: priority 0 to the follow-ups, any
    // other to the first uploads.
    void PushTask(UploadTask task);
    // The front first upload, else the front follow-up; false (and out's
    // priority -1) when both lists are empty.
    bool TakeNextTask(UploadTask& out);
    // Starts a worker unless one runs (tested and set together with the
    // lists, so no queued task is ever left without a worker); false once
    // the queue is shut down.
    bool StartWorker();
    void QueueSourceUpload(const UploadTask& task, const QString& copy_path,
                           const std::string& courseware_uuid);
    // Copies source to "<folder>/{uuid}.<complete suffix>"; false, and out
    // unchanged, when source is missing.
    bool CopyToTemp(const QString& source, QString& out);

    // Takes the follow-ups of "buf.txt" (first uploads are not resumed);
    // true when there is no file, false (nothing changed) when it is not a
    // state. A follow-up whose copy is not in the queue's folder is dropped.
    bool LoadState();
    // Replaces "buf.txt" in one step; an upload cut off by the shutdown is
    // saved with its list.
    bool SaveState();
    QString GetTempDir() const { return temp_dir_; }
    QString StateFilePath() const;

    bool Resume();
    bool AddTaskAndStart(const QString& path, int priority);

    // Stops the upload in progress, waits for the worker (a conversion
    // under way is let finish; with timeout_ms of 0 or more, at most that
    // long, then the worker is left to end with the process) and saves the
    // state. True when the worker has ended. Later calls do nothing.
    bool Shutdown(int timeout_ms = -1);

    bool IsRunning() const;
    // The lists' lengths, for callers that show or test them.
    int PendingFirstUploads() const;
    int PendingSourceUploads() const;

    // Whether path names a file directly in the queue's folder: the only
    // files the queue ever resumes from or deletes.
    bool IsInTempDir(const QString& path) const;

    // Moves the queue's state and its follow-ups' copies from earlier_dir
    // to temp_dir, joined after what temp_dir holds already; other files of
    // earlier_dir stay. True when nothing was there or all is over; false,
    // with both folders as they were, when a state cannot be read.
    static bool CarryOver(const QString& earlier_dir, const QString& temp_dir);

private:
    void WorkerLoop();
    bool NextTaskOrFinish(UploadTask& out);
    // True when the task is done with (sent, failed or dropped); false when
    // the shutdown cut it off.
    bool UploadCourseware(const UploadTask& task);
    bool UploadSource(const UploadTask& task);
    // The current connection is the upload the shutdown can cut off; false
    // (nothing to start) once the shutdown has begun.
    bool BeginUpload(UploadCoursewareConnectEx* connection);
    void EndUpload();
    void SetCurrentTask(const UploadTask& task);
    bool Stopping() const { return stopping_; }

    const QString temp_dir_;

    mutable std::mutex mutex_;  // the lists, the flags, the current task
    std::deque<UploadTask> work_list_;
    std::deque<UploadTask> buf_list_;
    UploadTask current_task_;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    bool shut_down_ = false;
    std::thread worker_;
    bool worker_alive_ = false;  // until the worker's loop has returned
    std::condition_variable worker_ended_;

    std::mutex connection_mutex_;
    UploadCoursewareConnectEx* connection_ = nullptr;

    std::mutex save_mutex_;
};

}  // namespace velqo
