#pragma once

#include <QString>

namespace velqo {

// Save paths of downloads are built from names the server sends (image
// names, folder parts of URLs). A path is accepted when every component is a
// safe name (libbedrock/safe_name.h): no "..", ".", "\", NUL or ":" and no
// empty component, so a name spliced in as "../x", "/etc/x" or "C:\x" is
// refused. A leading "/" (an absolute local folder) is allowed.
bool IsSafeSavePath(const QString& path);

}  // namespace velqo
