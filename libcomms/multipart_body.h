#pragma once

// Form-data bodies of the two uploads and the check of the file to upload.

#include <map>
#include <string>

class QHttpMultiPart;
class QString;
class QUrl;

namespace velqo {

// Text fit for a quoted Content-Disposition value: quotes, CR and LF would
// end it early, so they are percent-encoded.
QString HeaderSafe(QString text);

// 0 when path names a readable non-empty file; 505 for an empty path, 507
// for a file (or folder) that is there but cannot be read, 506 otherwise.
int CheckUploadFile(const std::string& path);

// Text parts for args in name order, then the part "file" whose filename is
// path as given. The file is streamed from disk when sent.
QHttpMultiPart* FileUploadBody(const std::string& path, const std::map<std::string, std::string>& args);

// One part per entry in name order: "originalFile" and "pdfFile" are file
// parts named by the file name alone (empty when unreadable); all others are
// text parts.
QHttpMultiPart* CoursewareUploadBody(const std::map<std::string, std::string>& parts);

// The upload's address with the session token of its form ("token") in its
// query as well, so that a server can refuse a stranger's upload from the
// request's head, before reading the body; url unchanged without one.
QUrl WithFormToken(const QUrl& url, const std::map<std::string, std::string>& parts);

}  // namespace velqo
