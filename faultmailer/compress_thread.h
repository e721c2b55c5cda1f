#pragma once

#include <QString>
#include <QThread>

namespace velqo {

// Packs the crash folder into "crash_reports.zip" inside it, off the
// user-interface thread.
class CompressThread : public QThread {
    Q_OBJECT
public:
    // folder: the crash folder; the per-user one when empty.
    explicit CompressThread(const QString& folder = QString());

    // Sets zip_file_name to the archive path and packs; true when the
    // archive was made with every file.
    bool CompressCrashFolder(QString& zip_file_name);

signals:
    void BeginCompress();
    // Also after a failed packing: the archive path either way.
    void CompressComplete(QString zip_file_name);

protected:
    void run() override;

private:
    QString folder_;
};

}  // namespace velqo
