#pragma once

#include "libbedrock/api/courseware_records.h"

#include <QObject>
#include <QString>

#include <vector>

namespace velqo {

// Downloads every page image of one courseware, one after the other, on
// the thread that runs it, and reports each page as it is done.
class CoursewareImageTask : public QObject {
    Q_OBJECT
public:
    CoursewareImageTask();
    // second is kept and never read.
    CoursewareImageTask(const QString& id, const QString& second, const QString& token);

    // Fetches the image list, then each image; SigProcess(i, N, id) follows
    // every image, fetched or not. An empty or failed list reports nothing.
    void Run();
    // The courseware's images in list order; empty when the list request
    // fails or its reply carries an error.
    std::vector<CoursewareImage> FetchImageList();
    // Blocking; true when the image is in place and passes its check.
    bool DownloadImage(const CoursewareImage& image);

    QString Id() const { return id_; }

signals:
    void SigProcess(int cur_index, int total_count, QString id);

private:
    QString id_;
    QString second_;
    QString token_;
};

}  // namespace velqo
