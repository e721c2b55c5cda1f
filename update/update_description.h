#pragma once

#include <QString>

namespace velqo {

// The keys of the update description ("update.ini") that point to the file
// manifest and name the client; the version keys are read through
// SmartVersionUpdate.
struct UpdateDescription {
    bool isencrypt = false;  // "url" is scrambled
    QString url;             // the file manifest's address, as written
    QString file;            // name under which the manifest is stored
    QString exec;            // the client's file name in the program folder
};

// The group "Update" of the description at path; missing keys read empty.
UpdateDescription ReadUpdateDescription(const QString& path);

// "url", unscrambled when isencrypt says so.
QString ManifestUrl(const UpdateDescription& description);

// Addresses from a server are fetched only over http and https.
bool IsFetchableUrl(const QString& url);

}  // namespace velqo
