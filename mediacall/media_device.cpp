/*
 * Converts through QString; lengths are passed explicitly, so an embedded zero character does not
 * cut the text short.
 */
#include "mediacall/media_device.h"

#include <QString>

namespace velqo {

std::wstring WideOfUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdWString();
}

std::string Utf8OfWide(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

}  // namespace velqo
