#pragma once

// Failed writes of the client's own files: a full or read-only disk, a store
// that takes nothing more. The stores and the recording report here; whoever
// tells the user listens. Reports may come from any thread: receivers on
// another thread get them queued.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

namespace velqo {

class StorageAlarm : public QObject {
    Q_OBJECT
public:
    // Free space below this counts as a full disk.
    static constexpr int64_t kMinFreeBytes = 8 * 1024 * 1024;

    // What the user is told, once, of any of them.
    static constexpr char kUserNotice[] = u8"磁盘已满或无法写入，课堂记录暂时无法保存，请清理磁盘空间";

    static StorageAlarm* Instance();

    // Logs the failure of what (a store, the recording) and raises
    // SigWriteFailed.
    void Report(const QString& what, const QString& detail);
    // Reports so far in this process.
    int Count() const { return count_.load(); }

    // Why files cannot be kept in folder (it cannot be made, is read-only,
    // takes no new file, or has less than kMinFreeBytes free); empty when
    // they can.
    static QString FolderTrouble(const QString& folder);

signals:
    void SigWriteFailed(QString what, QString detail);

private:
    StorageAlarm() = default;
    std::atomic<int> count_{0};
};

}  // namespace velqo
