/*
 * Reduces names sent by a client to their last path component, then makes them fit for disk or for
 * display.
 */
#include "tools/devserver/upload_names.h"

#include "libbedrock/safe_name.h"

#include <QString>

namespace velqo {

namespace {

constexpr int kMaxNameBytes = 120;

QString LastComponent(const std::string& name)
{
    const QString text = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    // Both separators count on any platform: "C:\docs\a.pdf" is cut at 7 and leaves "a.pdf".
    // Without one, cut is -1 and the whole name stays.
    const int cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    return text.mid(cut + 1).trimmed();
}

}  // namespace

std::string SafeUploadName(const std::string& client_name, const std::string& fallback)
{
    QString name = LastComponent(client_name);
    // Characters go from the front, so the extension survives.
    while (name.toUtf8().size() > kMaxNameBytes)
        name.remove(0, 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    return MakeSafeName(name).toUtf8().toStdString();
}

std::string DisplayName(const ApiRequest& request, const UploadedFile& file, const char* name_field)
{
    const QString named = LastComponent(request.Field(name_field));
    if (!named.isEmpty())
        return named.toUtf8().toStdString();
    return LastComponent(file.file_name).toUtf8().toStdString();
}

}  // namespace velqo
