#pragma once

#include <QString>

namespace velqo {

// Reads one value of an INI file the way the Windows profile reader does:
// section and key names match ignoring case, blanks around names and values
// are dropped, one pair of matching quotes around a value is removed, the
// first match wins, and the value is cut to max_chars characters. Nothing
// else is interpreted ("a, b" and "@x" stay as written). The file is decoded
// by its byte-order mark, else as UTF-8 when valid, else as GBK. A missing
// file, section or key gives an empty text.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          int max_chars = 259);

}  // namespace velqo
