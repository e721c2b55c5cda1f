// Failures that are found before or around the office run.
#include "tests/slideport/office_test_support.h"

#include "platform/officeauto/office_apartment.h"
#include "slideport/mso2pdf.h"

#include <QDir>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <thread>

namespace velqo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using Converter = int (*)(const std::wstring&, const std::wstring&);

// All three converters share one signature, so a test can loop over them and hold each to the same
// result code.
const Converter kConverters[] = {Word2Pdf, Excel2Pdf, Ppt2Pdf};

class ConversionFailureTest : public OfficeTest {};

// Three sources that cannot be opened as a document: a file that does not exist, a directory, and
// an empty path.
TEST_F(ConversionFailureTest, UnopenableSourceGivesFourFromEveryConverter)
{
    const QString folder = Folder(QStringLiteral("work"));
    const QString pdf = folder + QStringLiteral("/out.pdf");
    for (const QString& source : {folder + QStringLiteral("/missing.docx"), folder, QString()}) {
        SCOPED_TRACE(source.toStdString());
        for (Converter convert : kConverters) {
            // Reset for each call: if convert throws, the assignment never happens and -1 fails
            // the check below, where a 4 left from the previous converter would pass.
            int result = -1;
            EXPECT_NO_THROW(result = convert(source.toStdWString(), pdf.toStdWString()));
            EXPECT_EQ(4, result);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ConversionFailureTest, WordNarratesAnUnopenableSource)
{
    MsoLogCapture log;
    ASSERT_EQ(4, Word2Pdf(L"/no/such/lesson.docx", L"/tmp/lesson.pdf"));
    const auto lines = log.Lines();
    // Stops here on a wrong count, since the indexing below would otherwise run past the end. The
    // order is converter name, a line with the source path, the error line, then the result code.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("--------------------->Word2Pdf", lines[0]);
    EXPECT_THAT(lines[1], ::testing::HasSubstr("/no/such/lesson.docx"));
    EXPECT_THAT(lines[2], StartsWith("==============>"));
    EXPECT_EQ("--------------------->4", lines[3]);
}

TEST_F(ConversionFailureTest, UnwritableOutputGivesFive)
{
    const QString folder = Folder(QStringLiteral("work"));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/plain file"), "x"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/taken.pdf")));
    const QString source = SampleDocument(QStringLiteral("lesson.docx"));
    // Four targets that cannot be written: a parent that does not exist, a parent that is a plain
    // file, a path already taken by a directory, and an empty path.
    for (const QString& pdf :
         {folder + QStringLiteral("/no such folder/out.pdf"), folder + QStringLiteral("/plain file/out.pdf"),
          folder + QStringLiteral("/taken.pdf"), QString()}) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_EQ(5, Word2Pdf(source.toStdWString(), pdf.toStdWString()));
    }
    // A refused target must be left as it was: the directory is not cleared away as an old PDF,
    // and the missing parent is not created.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/taken.pdf")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/no such folder")));
}

TEST_F(ConversionFailureTest, NoOfficeOnTheSystemGivesOne)
{
    // The source is a real sample, so the 1 below comes from the hidden office and not from the
    // document.
    HideOffice();
    const QString source = SampleDocument(QStringLiteral("lesson.docx"));
    const QString pdf = Folder(QStringLiteral("work")) + QStringLiteral("/out.pdf");
    MsoLogCapture log;
    for (Converter convert : kConverters)
        EXPECT_EQ(1, convert(source.toStdWString(), pdf.toStdWString()));
    // Word narrates; the others only write their last-error lines.
    const auto lines = log.Lines();
    // Word gives three lines (name, error, code), Excel and PowerPoint one error line each: 3 + 1
    // + 1 = 5.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("--------------------->Word2Pdf", lines[0]);
    EXPECT_THAT(lines[1], StartsWith("==============>"));
    EXPECT_EQ("--------------------->1", lines[2]);
    EXPECT_THAT(lines[3], StartsWith("==============>"));
    EXPECT_THAT(lines[4], StartsWith("==============>"));
}

TEST_F(ConversionFailureTest, NoPrivateWorkspaceGivesTwo)
{
    // Temporary files on Unix go under TMPDIR. It names a folder that is never created, so no
    // workspace can be made there.
    qputenv("TMPDIR", QFile::encodeName(Folder(QStringLiteral("work")) + QStringLiteral("/gone")));
    const QString source = SampleDocument(QStringLiteral("scores.xlsx"));
    const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/out.pdf");
    EXPECT_EQ(2, Excel2Pdf(source.toStdWString(), pdf.toStdWString()));
}

// A new thread starts with no set-up, whatever the test's main thread has done. The first
// conversion therefore gives 1, the same code as a missing office.
TEST_F(ConversionFailureTest, ThreadSetUpIsRequiredCountedAndBalanced)
{
    const std::wstring source = SampleDocument(QStringLiteral("lesson.docx")).toStdWString();
    std::thread([&] {
        EXPECT_EQ(1, Word2Pdf(source, L"/tmp/never.pdf"));
        EXPECT_TRUE(MsoInitialize());
        EXPECT_TRUE(MsoInitialize());
        // Two set-ups less one leaves a count of 1, so the thread still counts as entered; the
        // next call brings it to 0.
        MsoUninitialize();
        EXPECT_TRUE(OfficeApartmentEntered());
        MsoUninitialize();
        EXPECT_FALSE(OfficeApartmentEntered());
        MsoUninitialize();  // one too many is harmless
        // Shows that the extra call did not push the count below zero: from -1, this set-up would
        // only reach 0 and the thread would not count as entered.
        EXPECT_TRUE(MsoInitialize());
        EXPECT_TRUE(OfficeApartmentEntered());
        MsoUninitialize();
    }).join();
}

}  // namespace
}  // namespace velqo::test
