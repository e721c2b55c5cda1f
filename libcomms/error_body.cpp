/*
 * Builds the JSON text handed back as a reply when the engine itself must answer. Both public
 * functions start from the same three-member envelope, so a plain error and a download result read
 * alike to a parser; the download form then adds its nested object before the text is made.
 */
#include "libcomms/error_body.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace velqo {

namespace {

// The error flag is derived from the code, so the two cannot disagree: 508 gives true, 0 gives
// false.
QJsonObject Envelope(int code, const std::string& message)
{
    QJsonObject object;
    object.insert(QStringLiteral("code"), code);
    object.insert(QStringLiteral("hasError"), code != 0);
    object.insert(QStringLiteral("message"), QString::fromStdString(message));
    return object;
}

std::string Indented(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, which gives the name order.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace

std::string ErrorBody(int code, const std::string& message)
{
    return Indented(Envelope(code, message));
}

std::string DownloadResultBody(int code, const std::string& message, const std::string& url,
                               const std::string& path)
{
    QJsonObject object = Envelope(code, message);
    QJsonObject data;
    data.insert(QStringLiteral("coursewarePath"), QString::fromStdString(path));
    data.insert(QStringLiteral("coursewareUrl"), QString::fromStdString(url));
    // insert stores a copy of data, so both members must be in it by now.
    object.insert(QStringLiteral("data"), data);
    return Indented(object);
}

}  // namespace velqo
