// Texts for the client's open-file dialogs. Both filters use the ";;" entry
// separator that Qt's file dialogs expect.
#pragma once

#include <QString>

namespace velqo {

extern const QString IMAGE_FILE_FILTER;
extern const QString DOCUMENT_FILE_FILTER;
// The user's desktop folder as it was when the program started.
extern const QString DESKTOP_PATH;
extern const QString UNNAMED_TEXT;

}  // namespace velqo
