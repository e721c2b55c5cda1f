#pragma once

#include "mirolan/window/home_page_web_widget.h"

#include <string>

namespace velqo {

// The courseware page of a lesson: a home page view with one request more.
// The page reports the courseware chosen (request 8) as sigCourseId; every
// other request runs the home page's handler and answers "course_widget"
// where the home page answers nothing.
class CourseWebWidget : public HomePageWebWidget {
    Q_OBJECT
public:
    static constexpr int kChooseCoursewareRequest = 8;

    CourseWebWidget(QWidget* parent, const QString& url);

    void NotifyUploadPercent(QString file, qint64 bytes_sent, qint64 bytes_total) override;

signals:
    void sigCourseId(QString course_id);

public slots:
    void OnConvertResult(QString file_name, bool succeeded);
    void OnUploadCoursewareState(uint state, std::string courseware_name);
    void OnUploadProgress(QString url, qlonglong bytes_sent, qlonglong bytes_total);

    QString Invoke(QString request) override;
};

}  // namespace velqo
