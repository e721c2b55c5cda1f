/*
 * Builds the address in a fresh QUrl rather than editing the endpoint, so the endpoint's own path,
 * query and user info never reach the result; a failed check returns an empty string.
 */
#include "faultmailer/upload_address.h"

#include "libcomms/url_config_sources.h"
#include "libcomms/url_configurator.h"

#include <QFile>
#include <QUrl>

namespace velqo {

namespace {

constexpr char kUploadPath[] = "/client/upload/uploadLog";

}  // namespace

std::string CrashUploadUrl(const QString& config_path)
{
    UrlConfigFromLibConfig source(QFile::encodeName(config_path).toStdString());
    const UrlConfigurator table(source);
    const QUrl endpoint(QString::fromStdString(table.GetUrl(UrlConfigurator::req_upload_log_file)),
                        QUrl::StrictMode);
    const QString scheme = endpoint.scheme().toLower();
    if (!endpoint.isValid() || endpoint.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QUrl upload;
    upload.setScheme(scheme);
    upload.setHost(endpoint.host());
    // port() gives -1 when the endpoint names no port, and setPort(-1) leaves it out again.
    upload.setPort(endpoint.port());
    upload.setPath(QLatin1String(kUploadPath));
    return upload.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace velqo
