/*
 * Chooses a converter by the file's suffix, runs it and maps what happened to a FileConvertResult.
 * Convert refuses a file without a base name, then Run finds the type, PrepareFiles sets the
 * working and output paths, and RunConverter clears an old PDF and calls the library. The paths
 * stay in the object between calls, so one object serves one conversion at a time.
 */
#include "mirolan/backend/office_convert.h"

#include "libbedrock/path_helpers.h"
#include "slideport/mso2pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <glog/logging.h>

#include <array>

namespace velqo {

namespace {

// The source name of the conversion result lines.
constexpr const char* kLogSource = "office_convert";

// clang-format off
const std::array<const char*, 10> kResultTexts = {
    "ok",
    "no office is available",
    "start office-app failed",
    "open file failed",
    "convert error",
    "convert failed",
    "office is not default",
    "file type is not support",
    "file type is PDF already",
    "user canceled",
};
// clang-format on

const QHash<QString, FileType>& SuffixTable()
{
    // Keys are lower case because GetFileType lower-cases its argument: "PPTX" becomes "pptx" and
    // gives kFilePptx. "wps" shares kFileDoc and so goes to Word's converter.
    static const QHash<QString, FileType> table = [] {
        QHash<QString, FileType> suffixes{
            {"ppt", kFilePpt}, {"doc", kFileDoc},   {"wps", kFileDoc},   {"pdf", kFilePdf},
            {"xls", kFileXls}, {"pptx", kFilePptx}, {"docx", kFileDocx}, {"xlsx", kFileXlsx},
        };
        for (const char* picture :
             {"png", "gif", "jpg", "jpe",  "jpeg", "bmp",  "exif",  "tiff", "tif",  "ppm",
              "pgm", "pbm", "pnm", "webp", "rgbe", "heif", "spiff", "bpg",  "jfif", "dib"})
            suffixes.insert(QString::fromLatin1(picture), kFilePicture);
        return suffixes;
    }();
    return table;
}

}  // namespace

OfficeConverter GetConverterForFileType(int type)
{
    switch (type) {
        case kFilePpt:
        case kFilePptx:
            return Ppt2Pdf;
        case kFileDoc:
        case kFileDocx:
            return Word2Pdf;
        case kFileXls:
        case kFileXlsx:
            return Excel2Pdf;
        default:
            return {};
    }
}

OfficeComponent GetOfficeComponentForFileType(int type)
{
    switch (type) {
        case kFilePpt:
        case kFilePptx:
            return OfficeComponent::PowerPoint;
        case kFileXls:
        case kFileXlsx:
            return OfficeComponent::Excel;
        default:
            return OfficeComponent::Word;
    }
}

bool IsOfficeDefaultProgram(OfficeComponent, const std::wstring&)
{
    return true;
}

FileConvert::FileConvert(const std::wstring& file) : file_(file) {}

FileConvert::~FileConvert()
{
    RemoveWorkingCopy();
}

void FileConvert::SetFile(const std::wstring& file)
{
    file_ = file;
}

bool FileConvert::Convert(std::wstring& pdfPath)
{
    // An empty path or a name such as ".docx" has no base name to build the PDF's name from; it is
    // refused without a log line and pdfPath stays as it was.
    if (QFileInfo(QString::fromStdWString(file_)).completeBaseName().isEmpty())
        return false;
    const int result = Run();
    if (result == kConvertOk)
        pdfPath = output_path_;
    else if (result == kConvertAlreadyPdf)
        pdfPath = file_;
    LogResult(result);
    return result == kConvertOk;
}

int FileConvert::Run()
{
    const QString suffix = QFileInfo(QString::fromStdWString(file_)).suffix();
    const FileType type = GetFileType(suffix);
    if (type == kFileUnknown)
        return kConvertTypeNotSupported;
    // The paths are set before the PDF test, so they are renewed for a PDF too, but an unsupported
    // suffix returns earlier and leaves them alone.
    PrepareFiles();
    if (type == kFilePdf)
        return kConvertAlreadyPdf;
    if (!IsOfficeDefaultProgram(GetOfficeComponentForFileType(type), suffix.toStdWString()))
        return kConvertOfficeNotDefault;
    return RunConverter(type);
}

void FileConvert::PrepareFiles()
{
    // A later conversion on the same object starts from its own paths.
    RemoveWorkingCopy();
    const QString folder = QString::fromStdWString(CreateTempDirectory("mirolan"));
    const QFileInfo input(QString::fromStdWString(file_));
    const QString base_name = input.completeBaseName();
    QString name = base_name;
    // Only spaces are removed: "My Slides.pptx" is copied as "MySlides.pptx" and its output is
    // "MySlides.pdf".
    name.remove(QLatin1Char(' '));
    if (name != base_name) {
        const QString working = folder + "/" + QStringLiteral("%1.%2").arg(name, input.completeSuffix());
        // QFile::copy does not overwrite, so a leftover of the same name has to go first.
        QFile::remove(working);
        QFile::copy(input.filePath(), working);
        working_path_ = working.toStdWString();
    } else {
        working_path_ = file_;
    }
    output_path_ = (folder + "/" + QStringLiteral("%1.pdf").arg(name)).toStdWString();
}

int FileConvert::RunConverter(int type)
{
    const OfficeConverter converter = ConverterFor(type);
    // A picture normally ends here: the suffix of "a.png" is known but has no converter, which
    // gives kConvertError.
    if (!converter)
        return kConvertError;
    // A PDF left by an earlier conversion must never pass for this one's.
    const QString output = QString::fromStdWString(output_path_);
    if (QString::fromStdWString(working_path_) != output)
        QFile::remove(output);
    int code = kConvertError;
    try {
        code = converter(working_path_, output_path_);
    } catch (...) {
        return kConvertError;
    }
    // A success code without a file counts as canceled. This works only because the old output was
    // removed above; a leftover PDF would hide the cancellation.
    if (code == kConvertOk && !QFileInfo(output).isFile())
        return kConvertUserCanceled;
    return code;
}

OfficeConverter FileConvert::ConverterFor(int type) const
{
    return GetConverterForFileType(type);
}

void FileConvert::RemoveWorkingCopy()
{
    if (!working_path_.empty() && working_path_ != file_) {
        const QString working = QString::fromStdWString(working_path_);
        if (QFileInfo(working).isFile())
            QFile::remove(working);
    }
    working_path_.clear();
}

FileType FileConvert::GetFileType(const QString& suffix)
{
    return SuffixTable().value(suffix.toLower(), kFileUnknown);
}

const char* FileConvert::ResultText(int code)
{
    // The converter's code comes through unchecked, so the range is tested before indexing. The
    // texts must stay in the order of FileConvertResult: 9 gives "user canceled", 10 gives "".
    if (code < 0 || code >= static_cast<int>(kResultTexts.size()))
        return "";
    return kResultTexts[static_cast<std::size_t>(code)];
}

void FileConvert::LogResult(int code)
{
    // Building the LogMessage by hand puts kLogSource where the source file's name would stand;
    // the line is written when the temporary dies at the end of the statement.
    google::LogMessage(kLogSource, __LINE__, google::GLOG_INFO).stream() << ResultText(code);
}

IFileConvert* CreateFileConvert()
{
    return new FileConvert;
}

}  // namespace velqo
