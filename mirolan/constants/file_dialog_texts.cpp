/*
 * Defines the strings that the header declares extern, one object each for the whole program;
 * static initializers in other source files cannot count on them being built yet.
 */
#include "mirolan/constants/file_dialog_texts.h"

#include <QStandardPaths>

namespace velqo {

const QString IMAGE_FILE_FILTER = QStringLiteral("Images (*.png *.bmp *.jpg *.jpeg *.gif);;All files (*.*)");
const QString DOCUMENT_FILE_FILTER =
    QStringLiteral("Word(*.doc *.docx);;Excel(*.xls *.xlsx);;ppt(*.ppt *.pptx);;pdf(*.pdf );;All files(*.*)");
// Taken once, before any application object exists.
const QString DESKTOP_PATH = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
const QString UNNAMED_TEXT = QStringLiteral("Unnamed");

}  // namespace velqo
