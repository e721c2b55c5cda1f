/*
 * Classifies a file by its leading bytes. DetectFileTypeByContent reads the first eight: the
 * compound signature leads to DetectOleFileType with the eight bytes at offset 512, the zip
 * signature to DetectOoxmlFileType, which unpacks one entry into a scratch folder, takes a part
 * name from its XML and deletes the folder. A file that cannot be opened, read or matched ends as
 * kFileUnknown, so callers get no separate error.
 */
#include "mirolan/backend/file_type_detection.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/identifiers.h"
#include "libbedrock/zip_extractor.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <cstdint>
#include <initializer_list>

namespace velqo {

namespace {

constexpr qint64 kSubheaderOffset = 512;
constexpr int kSignatureSize = 8;
// "[Content_Types].xml" names a few dozen parts; anything larger is no
// document of ours and is not unpacked.
constexpr int64_t kContentTypesCap = 4 << 20;

// The explicit lengths matter: several of these arrays hold zero bytes, and a QByteArray built
// from a bare char pointer stops at the first one, so kWordSubheader would shrink from four bytes
// to three.
const QByteArray kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", kSignatureSize);
// A zip's first local header as Office writes it (version 2.0, flags 6).
const QByteArray kZipSignature("\x50\x4B\x03\x04\x14\x00\x06\x00", kSignatureSize);
const QByteArray kWordSubheader("\xEC\xA5\xC1\x00", 4);
const QByteArray kExcelSubheader("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
const QByteArray kSectorMarker("\xFD\xFF\xFF\xFF", 4);

bool StartsWithAny(const QByteArray& bytes, std::initializer_list<QByteArray> prefixes)
{
    for (const QByteArray& prefix : prefixes) {
        if (bytes.startsWith(prefix))
            return true;
    }
    return false;
}

bool IsPowerPoint(const QByteArray& sub)
{
    if (sub.size() < 5)
        return false;
    if (StartsWithAny(sub, {QByteArray("\xA0\x46\x1D\xF0", 4), QByteArray("\x00\x6E\x1E\xF0", 4),
                            QByteArray("\x0F\x00\xE8\x03", 4)}))
        return true;
    // After the marker the fifth and sixth bytes are free, but the seventh and eighth must be
    // zero.
    return sub.size() >= 8 && sub.startsWith(kSectorMarker) && sub[6] == '\0' && sub[7] == '\0';
}

// The full sub-header, or the sector marker with any fifth byte and a
// sixth byte of 00 or 02.
bool IsExcel(const QByteArray& sub)
{
    if (sub.size() >= 8 && sub.left(8) == kExcelSubheader)
        return true;
    return sub.size() >= 6 && sub.startsWith(kSectorMarker) && (sub[5] == '\0' || sub[5] == '\x02');
}

QByteArray ReadCapped(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kContentTypesCap);
}

}  // namespace

int DetectFileTypeByContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kFileUnknown;
    // A file shorter than eight bytes gives a shorter array, which equals neither signature and
    // falls through to kFileUnknown.
    const QByteArray head = file.read(kSignatureSize);
    if (head == kOleSignature) {
        if (!file.seek(kSubheaderOffset))
            return kFileUnknown;
        return DetectOleFileType(file.read(kSignatureSize));
    }
    if (head == kZipSignature) {
        file.close();
        return DetectOoxmlFileType(path);
    }
    return kFileUnknown;
}

int DetectOleFileType(const QByteArray& subheader)
{
    if (subheader.size() >= 4 && subheader.startsWith(kWordSubheader))
        return kFileDoc;
    // Order settles an overlap: FD FF FF FF 20 00 00 00 passes both this test and IsExcel, and
    // comes out as kFilePpt because this one runs first.
    if (IsPowerPoint(subheader))
        return kFilePpt;
    if (IsExcel(subheader))
        return kFileXls;
    return kFileUnknown;
}

int DetectOoxmlFileType(const QString& path)
{
    // A folder of this call's own: two detections never share an entry.
    const QString folder =
        DirectoryManagerImpl().GetUserDataDirPath() + "/" + QString::fromStdString(CreateGuid());
    if (!QDir().mkpath(folder))
        return kFileUnknown;
    ZipLimits limits;
    limits.max_total_bytes = kContentTypesCap;
    const QString entry = QStringLiteral("[Content_Types].xml");
    QString part;
    if (ZipExtractor(path, folder, limits).ExtractOne(entry))
        part = ReadFirstOverridePartName(ReadCapped(folder + "/" + entry));
    // Runs whether or not the extraction worked. ReadCapped has closed its file by now, and part
    // holds its own copy of the name.
    QDir(folder).removeRecursively();
    // The match is a case-sensitive substring: "/word/document.xml" gives kFileDocx, while an
    // empty part matches none of the three.
    if (part.contains(QLatin1String("word")))
        return kFileDocx;
    if (part.contains(QLatin1String("ppt")))
        return kFilePptx;
    if (part.contains(QLatin1String("xl")))
        return kFileXlsx;
    return kFileUnknown;
}

QString ReadFirstOverridePartName(const QByteArray& content_types)
{
    QXmlStreamReader reader(content_types);
    // Malformed XML puts the reader in an error state, which makes atEnd true and ends the loop;
    // an Override read before that point still counts.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Override"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute(QLatin1String("PartName")))
            return attributes.value(QLatin1String("PartName")).toString();
    }
    return QString();
}

}  // namespace velqo
