/*
 * Turns one courseware file into page rows, with the suffix choosing the path through the code. A
 * picture yields a row straight away; an Office document passes through ConvertedPdf and then
 * joins PDFs at RenderPages, whose page numbers Make turns into rows through RowOf. The steps
 * share a folder on disk, so the file names one step writes must match what the next one looks
 * for. Failures surface as an empty string or list rather than an exception, and Make then returns
 * no rows.
 */
#include "tools/devserver/document_pages.h"

#include "libbedrock/md5_file_digest.h"
#include "platform/officeauto/office_process.h"
#include "slideport/mso2pdf.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <functional>

namespace velqo {

namespace {

// Limits the whole pdftoppm run, not a single page, so a long document has to fit all its pages
// into it.
constexpr std::chrono::minutes kRenderTimeout(2);

QString Suffix(const std::string& file)
{
    // Only the text after the last dot counts, in lower case: "Slides.PPTX" gives "pptx". A name
    // without a dot gives an empty suffix, which matches no kind of file.
    return QFileInfo(QString::fromStdString(file)).suffix().toLower();
}

bool IsPicture(const QString& suffix)
{
    return suffix == "png" || suffix == "jpg" || suffix == "jpeg" || suffix == "bmp" || suffix == "gif";
}

// The office's conversion for a document's suffix; none for other files.
std::function<int(const std::wstring&, const std::wstring&)> OfficeConversion(const QString& suffix)
{
    if (suffix == "ppt" || suffix == "pptx")
        return Ppt2Pdf;
    if (suffix == "doc" || suffix == "docx" || suffix == "wps")
        return Word2Pdf;
    if (suffix == "xls" || suffix == "xlsx")
        return Excel2Pdf;
    // An empty std::function tests as false, which is how Make tells that there is nothing to
    // convert.
    return {};
}

PageRow RowOf(const ServerContext& context, const CoursewareRow& courseware, int number,
              const std::string& relative)
{
    const std::string path = context.FilePath(relative);
    // QImageReader can take the size from the image's header, without decoding the pixels.
    const QSize size = QImageReader(QString::fromStdString(path)).size();
    PageRow page;
    page.image_uuid = NewUuid();
    page.courseware_uuid = courseware.uuid;
    page.page_no = number;
    // The row keeps the relative name; the full path serves only to read the file here.
    page.file = relative;
    page.md5 = Md5FileDigest().FileDigest(path);
    // An unreadable image has the size -1 x -1. Without the clamp the cast to unsigned would store
    // 4294967295; with it the row holds 0.
    page.width = static_cast<uint32_t>(std::max(size.width(), 0));
    page.height = static_cast<uint32_t>(std::max(size.height(), 0));
    page.image_name = QFileInfo(QString::fromStdString(relative)).fileName().toStdString();
    return page;
}

// The PDF of an Office document, written into folder; empty when the
// office could not convert it.
QString ConvertedPdf(const QString& source, const QString& folder,
                     const std::function<int(const std::wstring&, const std::wstring&)>& convert)
{
    const QString pdf = folder + "/document.pdf";
    MsoInitialize();
    const int result = convert(source.toStdWString(), pdf.toStdWString());
    MsoUninitialize();
    // A zero result alone is not enough: the PDF must also exist, since pdftoppm reads it next.
    if (result != 0 || !QFileInfo(pdf).isFile()) {
        std::fprintf(stderr, "devserver: no PDF from %s (conversion %d)\n", qPrintable(source), result);
        return QString();
    }
    return pdf;
}

// Renders the PDF's pages into folder as page_<n>.png; their numbers.
QList<int> RenderPages(const QString& pdf, const QString& folder)
{
    const QString program = FindOfficeProgram(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "devserver: pdftoppm is missing (poppler-utils); no page images\n");
        return {};
    }
    const OfficeRunResult run =
        RunOfficeProgram(program,
                         {"-png", "-scale-to", QString::number(DocumentPages::kLongestSide), "-l",
                          QString::number(DocumentPages::kMaxPages), pdf, folder + "/render"},
                         kRenderTimeout);
    if (!run.Succeeded())
        std::fprintf(stderr, "devserver: pdftoppm failed on %s: %s\n", qPrintable(pdf),
                     run.output.constData());
    // Numbered "render-1.png" or "render-01.png", by the page count.
    static const QRegularExpression kRendered(QStringLiteral("^render-(\\d+)\\.png$"));
    // Keyed by number, the pages sort as 1, 2, 10; sorted by name, "render-10.png" would come
    // before "render-2.png".
    QMap<int, QString> rendered;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = kRendered.match(name);
        if (match.hasMatch())
            rendered.insert(match.captured(1).toInt(), name);
    }
    // A cut-off run keeps the pages before its first gap, less the last one
    // it wrote, which may be cut off too.
    if (!run.Succeeded() && !rendered.isEmpty())
        rendered.remove(rendered.lastKey());
    QList<int> numbers;
    for (auto it = rendered.cbegin(); it != rendered.cend(); ++it) {
        // After a failed run that left pages 1, 2, 4 and 5, page 5 has been dropped already, and 4
        // is not 2 + 1, so the result is 1 and 2.
        if (!run.Succeeded() && it.key() != numbers.size() + 1)
            break;
        // The new name has no zero padding, whatever pdftoppm wrote: "render-01.png" becomes
        // "page_1.png". Make builds the same name again, so both must change together.
        if (!QDir(folder).rename(it.value(), QStringLiteral("page_%1.png").arg(it.key())))
            break;
        numbers << it.key();
    }
    return numbers;
}

}  // namespace

std::vector<PageRow> DocumentPages::Make(const ServerContext& context, const CoursewareRow& courseware)
{
    const QString suffix = Suffix(courseware.file);
    const QString source = QString::fromStdString(context.FilePath(courseware.file));
    if (IsPicture(suffix)) {
        if (!QImageReader(source).size().isValid())
            return {};
        PageRow page = RowOf(context, courseware, 1, courseware.file);
        // Only the shown name changes; the row's file is still the uploaded picture, which is not
        // copied.
        page.image_name = "page_1." + suffix.toStdString();
        return {page};
    }
    const auto convert = OfficeConversion(suffix);
    if (suffix != "pdf" && !convert)
        return {};
    // The folder is relative, like the courseware's file: "a/b.pdf" gives "a/pages".
    const std::string pages_folder =
        QFileInfo(QString::fromStdString(courseware.file)).path().toStdString() + "/pages";
    const QString folder = QString::fromStdString(context.FilePath(pages_folder));
    if (!QDir().mkpath(folder))
        return {};
    const QString pdf = convert ? ConvertedPdf(source, folder, convert) : source;
    if (pdf.isEmpty())
        return {};
    std::vector<PageRow> pages;
    for (const int number : RenderPages(pdf, folder))
        pages.push_back(
            RowOf(context, courseware, number, pages_folder + "/page_" + std::to_string(number) + ".png"));
    return pages;
}

}  // namespace velqo
