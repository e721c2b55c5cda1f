// Conversions through the real LibreOffice: one per document kind.
#include "tests/slideport/office_test_support.h"

#include "slideport/mso2pdf.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace velqo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Converter = int (*)(const std::wstring&, const std::wstring&);

class RealOfficeTest : public OfficeTest {};

TEST_F(RealOfficeTest, ConvertsEachKindOnAwkwardPathsBesideTheUsersOwnOffice)
{
    // The user's LibreOffice on the user's profile must neither take the
    // conversions over nor be disturbed by them.
    UsersOwnOffice users;
    // The conversions must start with the other office already up, or they could finish before
    // there was anything to clash with.
    ASSERT_TRUE(users.WaitUntilRunning());

    const QString in = Folder(QStringLiteral("课件 in"));
    const QString out = Folder(QStringLiteral("输出 out"));
    struct Kind {
        Converter convert;
        QString sample;
        // Only Word logs its steps on success; the other two must stay silent.
        bool narrated;
    };
    const Kind kinds[] = {{Word2Pdf, QStringLiteral("lesson.docx"), true},
                          {Excel2Pdf, QStringLiteral("scores.xlsx"), false},
                          {Ppt2Pdf, QStringLiteral("slides.pptx"), false}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.sample.toStdString());
        // Puts a leading "-", a space and non-ASCII letters into one file name, for the source and
        // the output alike.
        const QString source = in + QStringLiteral("/-第一课 ") + kind.sample;
        ASSERT_TRUE(QFile::copy(SampleDocument(kind.sample), source));
        // Keeps the source's extension, as in "lesson.docx.pdf". LibreOffice itself would name the
        // result "lesson.pdf", so the converter has to give it the requested name.
        const QString pdf = out + QStringLiteral("/-第一课 ") + kind.sample + QStringLiteral(".pdf");
        // An old file at the target must be replaced, which the "%PDF-" check below proves, since
        // "stale" does not begin that way.
        ASSERT_TRUE(WriteFile(pdf, "stale"));

        MsoLogCapture log;
        EXPECT_EQ(0, kind.convert(source.toStdWString(), pdf.toStdWString()));
        EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
        if (kind.narrated)
            EXPECT_THAT(log.Lines(),
                        ElementsAre("--------------------->Word2Pdf", "--------------------->after 3",
                                    "--------------------->before 5"));
        else
            EXPECT_THAT(log.Lines(), IsEmpty());
    }
    // Checked after all three conversions, so it shows that none of them closed or killed the
    // user's office.
    EXPECT_TRUE(users.IsRunning());
    // One PDF per kind and nothing else: no temporary or wrongly named file may remain beside
    // them.
    EXPECT_EQ(3, QDir(out).entryList(QDir::Files).size());
    // Each conversion's private output folder is gone again.
    EXPECT_THAT(QDir(QDir::tempPath()).entryList({QStringLiteral("office-out-*")}, QDir::AllEntries),
                IsEmpty());
}

TEST_F(RealOfficeTest, DocumentTheOfficeCannotLoadGivesFour)
{
    const QString source = Folder(QStringLiteral("in")) + QStringLiteral("/broken.docx");
    // Begins with the zip signature that a docx has, but no archive follows. Plain text would not
    // do, as LibreOffice can open that as a text document.
    ASSERT_TRUE(WriteFile(source, QByteArray("PK\x03\x04 not a document")));
    const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/broken.pdf");
    EXPECT_EQ(4, Word2Pdf(source.toStdWString(), pdf.toStdWString()));
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
}  // namespace velqo::test
