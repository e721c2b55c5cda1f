/*
 * Runs one slide conversion on its own thread and answers with a single ConvertResult signal,
 * whichever way run ends.
 */
#include "mirolan/window/file_convert_thread.h"

#include "libbedrock/path_helpers.h"
#include "slideport/mso2pdf.h"

namespace velqo {

FileConvertThread::FileConvertThread(const QString& file_path, QObject* parent)
    : QThread(parent), file_path_(file_path)
{
}

QString FileConvertThread::PdfPathFor(const QString& file_path)
{
    return ExtractDirName(file_path) + QLatin1Char('/') + ExtractFileName(file_path) + QStringLiteral(".pdf");
}

void FileConvertThread::run()
{
    const QString extension = ExtractFileExtensionName(file_path_);
    if (extension != QLatin1String("ppt") && extension != QLatin1String("pptx")) {
        emit ConvertResult(file_path_, true);
        return;
    }
    MsoInitialize();
    // The calls around the conversion stay paired on this thread whatever code comes back; a code
    // of 0 is the one that counts as success.
    const int code = Ppt2Pdf(file_path_.toStdWString(), PdfPathFor(file_path_).toStdWString());
    MsoUninitialize();
    emit ConvertResult(file_path_, code == 0);
}

}  // namespace velqo
