#pragma once

// Tells an Office document's type from its content rather than its name:
// the sub-header of a compound (97-2003) file, or the part names of an
// Office Open XML package.

#include "mirolan/backend/office_convert.h"

#include <QByteArray>
#include <QString>

namespace velqo {

// A FileType: 1, 2 or 4 for a compound file, 6, 7 or 8 for a package, 0
// for anything else and for a file that cannot be read.
int DetectFileTypeByContent(const QString& path);
// The type a compound file's sub-header (the bytes at offset 512) names.
int DetectOleFileType(const QByteArray& subheader);
// The type an Office Open XML package names in "[Content_Types].xml".
int DetectOoxmlFileType(const QString& path);
// The "PartName" of the first "Override" element that has one; empty when
// there is none or the text is no XML.
QString ReadFirstOverridePartName(const QByteArray& content_types);

}  // namespace velqo
