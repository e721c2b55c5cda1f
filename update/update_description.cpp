/*
 * Reads the "Update" group of a description into a plain record and derives the manifest's address
 * from it. ReadUpdateDescription keeps url exactly as written, and ManifestUrl unscrambles it on
 * demand. IsFetchableUrl judges only the text it is given, so it needs ManifestUrl's result, not
 * the raw field.
 */
#include "update/update_description.h"

#include "libbedrock/profile_reader.h"
#include "libbedrock/url_scrambler.h"

#include <QUrl>

namespace velqo {

namespace {

QString ReadKey(const QString& path, const char* key)
{
    // Addresses can be longer than the profile reader's usual cut.
    return ReadProfileString(path, QStringLiteral("Update"), QLatin1String(key), 4096);
}

// As a boolean setting reads: empty, zero and "false" are false.
bool IsTrue(const QString& text)
{
    const QString value = text.trimmed().toLower();
    if (value.isEmpty() || value == QLatin1String("false"))
        return false;
    bool number = false;
    const double n = value.toDouble(&number);
    // Text that is no number counts as true: "yes" and "1" give true, "0.0" gives false.
    return !number || n != 0;
}

}  // namespace

UpdateDescription ReadUpdateDescription(const QString& path)
{
    UpdateDescription description;
    description.isencrypt = IsTrue(ReadKey(path, "isencrypt"));
    description.url = ReadKey(path, "url");
    description.file = ReadKey(path, "file");
    description.exec = ReadKey(path, "exec");
    return description;
}

QString ManifestUrl(const UpdateDescription& description)
{
    if (!description.isencrypt)
        return description.url;
    QString plain;
    UrlDecryption(description.url, plain);
    return plain;
}

bool IsFetchableUrl(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    // A relative address such as "a/b" fails here, having neither scheme nor host.
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace velqo
