#include "tools/devserver/server_context.h"

#include "tools/devserver/endpoint_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <unistd.h>

namespace velqo {

std::string ServerContext::FileUrl(const std::string& relative) const
{
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(relative), "/");
    return BaseUrl(host, port) + kFilesPath + encoded.toStdString();
}

std::optional<AccountRow> ServerContext::Caller(const std::string& token) const
{
    return store.AccountByToken(token);
}

bool ServerContext::KeepFile(const std::string& temporary, const std::string& relative) const
{
    const std::string target = FilePath(relative);
    const QString target_name = QString::fromStdString(target);
    if (!QDir().mkpath(QFileInfo(target_name).absolutePath()))
        return false;
    QFile::remove(target_name);
    // A hard link leaves the temporary name taken until its reader removes
    // it, so no other upload can be handed that name in between.
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return true;
    return QFile::copy(QString::fromStdString(temporary), target_name);
}

std::string NewUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

}  // namespace velqo
