#pragma once

#include <QString>

#include <string>

namespace velqo {

// Creates folder with its parents when it is missing and writes whether
// that worked to the debug output.
bool EnsureDirectory(const QString& folder);

// "<courseware folder>/<id>", created when missing.
QString CoursewareFolder(const QString& id);

// Courseware uuids and image names come from the server and become parts
// of local paths: one safe path component each ("/", "\", "..", ":" and the
// empty name are refused).
bool IsSafePathPart(const std::string& part);

// The absolute path a page image is stored at: "<CoursewareFolder(id)>/
// <imageName>"; empty (and nothing created) when either part is unsafe.
QString PageImagePath(const std::string& courseware_uuid, const std::string& image_name);

}  // namespace velqo
