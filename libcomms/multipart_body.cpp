/*
 * Builds the form-data bodies of two uploads, checks a file before it is sent and adds a form's
 * token to an address. Both builders turn map entries into parts and hand the caller a body
 * without a parent, which the caller must own. File parts refer to open files that belong to the
 * body, so it has to live until sending ends.
 */
#include "libcomms/multipart_body.h"

#include "libcomms/error_body.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QUrl>
#include <QUrlQuery>
#include <QHttpPart>
#include <QNetworkRequest>

namespace velqo {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QHttpPart TextPart(const std::string& name, const std::string& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(HeaderSafe(FromUtf8(name))));
    // Form values travel as Latin-1; other characters become "?".
    part.setBody(FromUtf8(value).toLatin1());
    return part;
}

QHttpPart FilePart(QHttpMultiPart* owner, const QString& name, const std::string& path,
                   const QString& file_name)
{
    QHttpPart part;
    // One arg call fills both places without rescanning inserted text; chained calls could take a
    // "%1" inside the name for a place marker.
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\";filename=\"%2\"")
                       .arg(HeaderSafe(name), HeaderSafe(file_name)));
    // The part only points to the device, so the body owns the file. If opening fails, the part
    // keeps its header and has no content.
    auto* file = new QFile(FromUtf8(path), owner);
    if (file->open(QIODevice::ReadOnly))
        part.setBodyDevice(file);
    return part;
}

}  // namespace

QString HeaderSafe(QString text)
{
    // A percent sign stays as it is, so a"b and a%22b both give a%22b.
    return text.replace(QLatin1Char('"'), QLatin1String("%22"))
        .replace(QLatin1Char('\r'), QLatin1String("%0D"))
        .replace(QLatin1Char('\n'), QLatin1String("%0A"));
}

int CheckUploadFile(const std::string& path)
{
    if (path.empty())
        return error_code::kUploadNoPath;
    const QFileInfo info(FromUtf8(path));
    QFile file(info.filePath());
    if (info.isFile() && file.open(QIODevice::ReadOnly) && file.size() > 0)
        return 0;
    // Tells why the test above failed: a folder, or a file with bytes that would not open, is
    // unusable, while a zero-byte file counts as missing.
    if (info.exists() && (info.isDir() || info.size() > 0))
        return error_code::kFileUnusable;
    return error_code::kUploadMissingOrEmpty;
}

QHttpMultiPart* FileUploadBody(const std::string& path, const std::map<std::string, std::string>& args)
{
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : args)
        body->append(TextPart(name, value));
    body->append(FilePart(body, QStringLiteral("file"), path, FromUtf8(path)));
    return body;
}

QHttpMultiPart* CoursewareUploadBody(const std::map<std::string, std::string>& parts)
{
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : parts) {
        // These values are paths; docs/a.pdf is sent under the name a.pdf.
        if (name == "originalFile" || name == "pdfFile")
            body->append(FilePart(body, FromUtf8(name), value, QFileInfo(FromUtf8(value)).fileName()));
        else
            body->append(TextPart(name, value));
    }
    return body;
}

QUrl WithFormToken(const QUrl& url, const std::map<std::string, std::string>& parts)
{
    const auto token = parts.find("token");
    if (token == parts.end() || token->second.empty() || !url.isValid() || url.isEmpty())
        return url;
    QUrlQuery query(url);
    // An older token goes first, so the query holds just one: with token y, ?token=x&a=1 becomes
    // ?a=1&token=y.
    query.removeAllQueryItems(QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("token"), QString::fromStdString(token->second));
    QUrl with_token(url);
    with_token.setQuery(query);
    return with_token;
}

}  // namespace velqo
