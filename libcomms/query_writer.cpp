/*
 * Appends pairs to one growing text; only the value is encoded, so a name must already be
 * URL-safe.
 */
#include "libcomms/query_writer.h"

#include <QByteArray>
#include <QUrl>

namespace velqo {

QueryWriter& QueryWriter::Add(const std::string& name, const std::string& value)
{
    if (!text_.empty())
        text_ += '&';
    text_ += name;
    text_ += '=';
    text_ += QUrl::toPercentEncoding(QByteArray::fromStdString(value)).toStdString();
    return *this;
}

}  // namespace velqo
