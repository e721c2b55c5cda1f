/*
 * Checks the class that wraps the numeric converters and reports each result as a bool. Scripted
 * offices make the runs succeed or fail, and the log shows the code behind each answer as a
 * "retval" line. Each operation has to set up and release its own thread, so callers need no
 * set-up call first. A last test pins the library's marker values.
 */
#include "tests/slideport/office_test_support.h"

#include "platform/officeauto/office_apartment.h"
#include "slideport/office_to_pdf_windows_impl.h"
#include "slideport/slideport.h"

#include <QFileInfo>

#include <gmock/gmock.h>

#include <thread>

namespace velqo::test {
namespace {

using ::testing::Contains;

// Copies the source to where the run was asked to write.
const char* const kCopyingOffice = R"(out=""; src=""
while [ $# -gt 0 ]; do
  case "$1" in --outdir) out="$2"; shift ;; *) src="$1" ;; esac
  shift
done
name=$(basename "$src")
cp "$src" "$out/${name%.*}.pdf")";

class OfficeConvertTest : public OfficeTest {};

TEST_F(OfficeConvertTest, EachOperationSetsUpItsThreadAndReportsSuccess)
{
    InstallFakeOffice(QString::fromUtf8(kCopyingOffice));
    const QString folder = Folder(QStringLiteral("work"));
    // The script only copies its source to the output, so the source already holds the PDF text
    // that the test expects at the end.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/a.doc"), "%PDF-a"));
    const std::wstring source = (folder + QStringLiteral("/a.doc")).toStdWString();
    const std::wstring pdf = (folder + QStringLiteral("/a.pdf")).toStdWString();

    MsoLogCapture log;
    // On a new thread a bare Word2Pdf gives 1, so success here shows that each operation does the
    // set-up itself; the last check shows that it is released again.
    std::thread([&] {
        OfficeToPdfWindowsImpl impl;
        OfficeConvert& convert = impl;
        EXPECT_TRUE(convert.WordToPdf(source, pdf));
        EXPECT_TRUE(convert.ExcelToPdf(source, pdf));
        EXPECT_TRUE(convert.PowerPointToPdf(source, pdf));
        EXPECT_FALSE(OfficeApartmentEntered());
    }).join();
    EXPECT_EQ("%PDF-a", ReadFile(QString::fromStdWString(pdf)));
    EXPECT_THAT(log.Lines(), Contains("retval: 0"));
}

TEST_F(OfficeConvertTest, EveryFailureCodeIsFalse)
{
    InstallFakeOffice(QStringLiteral("exit 1"));
    const std::wstring source = SampleDocument(QStringLiteral("slides.pptx")).toStdWString();
    const std::wstring pdf = (Folder(QStringLiteral("work")) + QStringLiteral("/a.pdf")).toStdWString();
    MsoLogCapture log;
    OfficeToPdfWindowsImpl convert;
    EXPECT_FALSE(convert.WordToPdf(source, pdf));
    // A missing source gives false by another route than the failing script, whose exit code 1 is
    // logged as "retval: 5".
    EXPECT_FALSE(convert.ExcelToPdf(L"/no/such.xlsx", pdf));
    EXPECT_FALSE(convert.PowerPointToPdf(source, pdf));
    EXPECT_THAT(log.Lines(), Contains("retval: 5"));
    // Hidden only now, so the "retval: 1" below belongs to the missing office and not to the
    // earlier runs.
    HideOffice();
    EXPECT_FALSE(convert.PowerPointToPdf(source, pdf));
    EXPECT_THAT(log.Lines(), Contains("retval: 1"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(pdf)));
}

TEST(SlideportMarkersTest, LibraryMarkers)
{
    Cslideport marker;
    Cslideport other;
    other = marker;
    EXPECT_EQ(42, fnslideport());
    EXPECT_EQ(42, fnslideport());
    EXPECT_EQ(0, nslideport);
}

}  // namespace
}  // namespace velqo::test
