#include "mirolan/window/course_web_widget.h"

#include "libbedrock/api/serializable.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace velqo {

// Painting on screen is left off: the web engine draws the page through
// its own surface, and a widget that paints on screen shows it black.
CourseWebWidget::CourseWebWidget(QWidget* parent, const QString& url) : HomePageWebWidget(parent, url) {}

QString CourseWebWidget::Invoke(QString request)
{
    const QString answer = HomePageWebWidget::Invoke(request);
    if (!answer.isEmpty())
        return answer;
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(request.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        return QString();
    if (object.value(QLatin1String("requesttype")).toInt(0) != kChooseCoursewareRequest)
        return QStringLiteral("course_widget");
    if (!PageMayCall())
        return QString();
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    // "operatortype" comes along; nothing here depends on it.
    emit sigCourseId(data.value(QLatin1String("courseid")).toString());
    return QString();
}

void CourseWebWidget::NotifyUploadPercent(QString file, qint64 bytes_sent, qint64 bytes_total)
{
    QJsonObject args;
    args.insert(QStringLiteral("percent"), UploadPercent(bytes_sent, bytes_total));
    args.insert(QStringLiteral("fileName"), QFileInfo(file).fileName());
    callJavaScript(QStringLiteral("classUploadPercent"),
                   QString::fromStdString(CompactJson(args)).toStdWString());
}

void CourseWebWidget::OnConvertResult(QString, bool) {}

void CourseWebWidget::OnUploadCoursewareState(uint, std::string) {}

void CourseWebWidget::OnUploadProgress(QString url, qlonglong bytes_sent, qlonglong bytes_total)
{
    NotifyUploadPercent(url, bytes_sent, bytes_total);
}

}  // namespace velqo
