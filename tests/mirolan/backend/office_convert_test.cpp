/*
 * Checks the way from a document's suffix to its type, converter and office application, and then
 * whole conversions with their working copies, log lines and leftovers. ScriptedConvert replaces
 * just the converter call, so choosing the type, copying, judging the result and removing the copy
 * run as in production. The fixture gives each test an input folder of its own and empties the
 * temporary folder that the conversions share. The last test runs the real converter, which has to
 * happen between MsoInitialize and MsoUninitialize.
 */
#include "mirolan/backend/office_convert.h"

#include "tests/mirolan/backend/courseware_test_files.h"
#include "tests/support/test_environment.h"

#include "libbedrock/path_helpers.h"
#include "slideport/mso2pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqo {
namespace {

using test::ConvertLogCapture;
using test::ReadFile;
using test::WriteFile;

// The tests compare paths built from separate calls, so this has to give the same folder each
// time, and the one the converter writes to.
QString TempFolder()
{
    return QString::fromStdWString(CreateTempDirectory("mirolan"));
}

// A FileConvert whose converters are scripted: each call is recorded and
// answered by behaviour.
class ScriptedConvert : public FileConvert {
public:
    // One converter call as it arrived: source is the working copy where one was made, otherwise
    // the input itself.
    struct Call {
        int type;
        QString source;
        QString pdf;
    };
    using Behaviour = std::function<int(const QString& source, const QString& pdf)>;

    explicit ScriptedConvert(const QString& file, Behaviour behaviour = WritesPdf())
        : FileConvert(file.toStdWString()), behaviour_(std::move(behaviour))
    {
    }

    // A converter that succeeds: it writes a small PDF and returns 0. If the file cannot be
    // written it returns 5, which is logged as "convert failed".
    static Behaviour WritesPdf()
    {
        return [](const QString&, const QString& pdf) { return WriteFile(pdf, "%PDF-1.4 scripted") ? 0 : 5; };
    }
    // Returns a code and writes nothing. With 0 this is the case of a converter that reports
    // success but leaves no PDF, which counts as canceled by the user.
    static Behaviour Returns(int code)
    {
        return [code](const QString&, const QString&) { return code; };
    }

    const std::vector<Call>& Calls() const { return calls_; }

protected:
    OfficeConverter ConverterFor(int type) const override
    {
        // The real table still decides which types have a converter. For a picture or a text file
        // an empty function goes back, so the scripted object refuses the same types as the real
        // one.
        if (!GetConverterForFileType(type))
            return {};
        // The lambda keeps a pointer to this object and may be called only while the object lives.
        return [this, type](const std::wstring& source, const std::wstring& pdf) {
            // The call is recorded before the behaviour runs, so it is counted even when the
            // behaviour throws.
            calls_.push_back({type, QString::fromStdWString(source), QString::fromStdWString(pdf)});
            return behaviour_(QString::fromStdWString(source), QString::fromStdWString(pdf));
        };
    }

private:
    Behaviour behaviour_;
    // Mutable because ConverterFor is const and the lambda it returns adds to this list.
    mutable std::vector<Call> calls_;
};

class OfficeConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = test::TestEnvironment::MakeFolder(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The temporary folder is shared by all tests here. A PDF or copy left by an earlier one
        // would upset the checks that list the folder or expect a file to be gone.
        QDir(TempFolder()).removeRecursively();
    }

    QString Input(const QString& name, const QByteArray& content = "document")
    {
        const QString path = folder_ + "/" + name;
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(WriteFile(path, content));
        return path;
    }

    static QStringList TempFiles() { return QDir(TempFolder()).entryList(QDir::Files); }

    QString folder_;
};

// The suffix is passed without its dot and has to match as a whole: "pdf" and "Pdf" are known,
// ".pdf" and "pptm" are not.
TEST(FileTypeTest, SuffixesInAnyCase)
{
    struct Case {
        const char* suffix;
        FileType type;
    };
    const Case cases[] = {
        {"ppt", kFilePpt},      {"PPT", kFilePpt},      {"doc", kFileDoc},      {"wps", kFileDoc},
        {"pdf", kFilePdf},      {"Pdf", kFilePdf},      {"xls", kFileXls},      {"pptx", kFilePptx},
        {"docx", kFileDocx},    {"DOCX", kFileDocx},    {"xlsx", kFileXlsx},    {"png", kFilePicture},
        {"JPEG", kFilePicture}, {"jfif", kFilePicture}, {"dib", kFilePicture},  {"webp", kFilePicture},
        {"txt", kFileUnknown},  {"", kFileUnknown},     {".pdf", kFileUnknown}, {"pptm", kFileUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, FileConvert::GetFileType(QString::fromUtf8(c.suffix))) << c.suffix;
}

// Types without a converter, such as PDF and pictures, still answer with Word as their
// application. The component alone therefore does not tell whether a type can be converted.
TEST(FileTypeTest, ConverterAndApplicationOfEachType)
{
    using Converter = int (*)(const std::wstring&, const std::wstring&);
    struct Case {
        int type;
        Converter converter;
        OfficeComponent component;
    };
    const Case cases[] = {
        {kFileUnknown, nullptr, OfficeComponent::Word},    {kFilePpt, Ppt2Pdf, OfficeComponent::PowerPoint},
        {kFileDoc, Word2Pdf, OfficeComponent::Word},       {kFilePdf, nullptr, OfficeComponent::Word},
        {kFileXls, Excel2Pdf, OfficeComponent::Excel},     {kFilePicture, nullptr, OfficeComponent::Word},
        {kFilePptx, Ppt2Pdf, OfficeComponent::PowerPoint}, {kFileDocx, Word2Pdf, OfficeComponent::Word},
        {kFileXlsx, Excel2Pdf, OfficeComponent::Excel},
    };
    for (const Case& c : cases) {
        const OfficeConverter converter = GetConverterForFileType(c.type);
        if (c.converter == nullptr) {
            EXPECT_FALSE(converter) << c.type;
        } else {
            ASSERT_TRUE(converter) << c.type;
            // target() gives null when the function object holds something other than a plain
            // function of this signature, so this has to be settled before the pointer is followed
            // in the next check.
            ASSERT_NE(nullptr, converter.target<Converter>()) << c.type;
            EXPECT_EQ(c.converter, *converter.target<Converter>()) << c.type;
        }
        EXPECT_EQ(c.component, GetOfficeComponentForFileType(c.type)) << c.type;
    }
}

// Spaces are dropped from the name, and a copy under that name is made only if there were some; a
// tab does not count as one. For "a b.c.pptx" the copy's name is the part before the last dot,
// "ab.c", followed by all that comes after the first dot, "c.pptx", giving "ab.c.c.pptx". The PDF
// takes "ab.c" alone.
TEST_F(OfficeConvertTest, WorkingCopyOnlyForNamesWithSpaces)
{
    struct Case {
        const char* input;
        const char* working;  // null: the input itself
        const char* pdf;
        int type;
    };
    const Case cases[] = {
        {"Lesson 1.pptx", "Lesson1.pptx", "Lesson1.pdf", kFilePptx},
        {"a b.c.pptx", "ab.c.c.pptx", "ab.c.pdf", kFilePptx},
        {"Report.DOCX", nullptr, "Report.pdf", kFileDocx},
        {"年度 成绩.xls", "年度成绩.xls", "年度成绩.pdf", kFileXls},
        {"tab\there.doc", nullptr, "tab\there.pdf", kFileDoc},
    };
    for (const Case& c : cases) {
        const QString input = Input(QString::fromUtf8(c.input));
        const QString expected_working =
            c.working ? TempFolder() + "/" + QString::fromUtf8(c.working) : input;
        const QString expected_pdf = TempFolder() + "/" + QString::fromUtf8(c.pdf);
        std::wstring pdf;
        {
            // The inner block ends the life of the converter before the files are checked, because
            // its destructor removes the working copy.
            ScriptedConvert convert(input);
            ASSERT_TRUE(convert.Convert(pdf)) << c.input;
            ASSERT_EQ(1u, convert.Calls().size()) << c.input;
            EXPECT_EQ(c.type, convert.Calls()[0].type) << c.input;
            EXPECT_EQ(expected_working, convert.Calls()[0].source) << c.input;
            EXPECT_EQ(expected_pdf, convert.Calls()[0].pdf) << c.input;
            EXPECT_EQ(expected_pdf.toStdWString(), pdf) << c.input;
            // Read while the converter still lives: afterwards the copy is gone. Equal content
            // shows that the whole document was copied.
            EXPECT_EQ(QByteArray("document"), ReadFile(expected_working)) << c.input;
        }
        // The copy goes with the object; the input and the PDF stay.
        EXPECT_EQ(c.working == nullptr, QFileInfo::exists(expected_working)) << c.input;
        EXPECT_TRUE(QFileInfo::exists(input)) << c.input;
        EXPECT_TRUE(QFileInfo::exists(expected_pdf)) << c.input;
        QFile::remove(expected_pdf);
    }
}

// A result of 0 counts as success only if the PDF is really there. The codes 1 to 5 each have a
// text, an unknown one such as 42 logs an empty line, and an exception from the converter is
// caught and logged as "convert error". A picture has a known type but no converter, so it fails
// without a call. The name ".pptx" has nothing before its suffix and is refused without any line.
TEST_F(OfficeConvertTest, OutcomesAndTheirLogLines)
{
    struct Case {
        const char* input;
        ScriptedConvert::Behaviour behaviour;
        bool converted;
        const char* logged;  // null: no line at all
        bool converter_called;
    };
    const Case cases[] = {
        {"deck.pptx", ScriptedConvert::WritesPdf(), true, "ok", true},
        {"deck.pptx", ScriptedConvert::Returns(0), false, "user canceled", true},
        {"deck.pptx", ScriptedConvert::Returns(1), false, "no office is available", true},
        {"deck.pptx", ScriptedConvert::Returns(2), false, "start office-app failed", true},
        {"deck.pptx", ScriptedConvert::Returns(3), false, "open file failed", true},
        {"deck.pptx", ScriptedConvert::Returns(4), false, "convert error", true},
        {"deck.pptx", ScriptedConvert::Returns(5), false, "convert failed", true},
        {"deck.pptx",
         [](const QString&, const QString&) -> int { throw std::runtime_error("office crashed"); }, false,
         "convert error", true},
        {"deck.pptx", ScriptedConvert::Returns(42), false, "", true},
        {"notes.txt", ScriptedConvert::WritesPdf(), false, "file type is not support", false},
        {"photo.png", ScriptedConvert::WritesPdf(), false, "convert error", false},
        {".pptx", ScriptedConvert::WritesPdf(), false, nullptr, false},
    };
    for (const Case& c : cases) {
        // A new capture for each row, made before the conversion, so the lines compared below are
        // those of this row alone.
        ConvertLogCapture log;
        const QString input = Input(QString::fromUtf8(c.input));
        ScriptedConvert convert(input, c.behaviour);
        // The marker shows that a failed conversion leaves the caller's string as it was.
        std::wstring pdf = L"untouched";
        EXPECT_EQ(c.converted, convert.Convert(pdf)) << c.input << " " << c.logged;
        if (!c.converted) {
            EXPECT_EQ(L"untouched", pdf) << c.input;
        }
        EXPECT_EQ(c.converter_called, !convert.Calls().empty()) << c.input;
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.Lines().empty()) << c.input;
        } else {
            EXPECT_EQ(std::vector<std::string>{c.logged}, log.Lines()) << c.input;
        }
        // Most rows use deck.pptx and so the same PDF path; removing the file lets the next row
        // begin without it.
        QFile::remove(QString::fromStdWString(convert.OutputPath()));
    }
}

TEST_F(OfficeConvertTest, PdfInputIsHandedBackUnconverted)
{
    ConvertLogCapture log;
    const QString input = Input("scan.pdf");
    ScriptedConvert convert(input);
    std::wstring pdf;
    // False here means that nothing was converted, not that there is no PDF: the path of the input
    // is still handed back. A caller has to look at the string as well as the result.
    EXPECT_FALSE(convert.Convert(pdf));
    EXPECT_EQ(input.toStdWString(), pdf);
    EXPECT_TRUE(convert.Calls().empty());
    EXPECT_EQ(std::vector<std::string>{"file type is PDF already"}, log.Lines());
    EXPECT_TRUE(TempFiles().isEmpty());
}

// The name has a space, yet no copy is found although the converter is still alive. An unknown
// type is turned away without leaving one.
TEST_F(OfficeConvertTest, UnsupportedNameLeavesNoTemporaryFiles)
{
    ScriptedConvert convert(Input("my notes.txt"));
    std::wstring pdf;
    EXPECT_FALSE(convert.Convert(pdf));
    EXPECT_TRUE(TempFiles().isEmpty());
}

// A picture gets its copy because its type is known, and fails only afterwards for want of a
// converter. The copy then stays until the object is destroyed, as after a success.
TEST_F(OfficeConvertTest, PictureWithSpacesIsCopiedAndTheCopyRemoved)
{
    const QString input = Input("my photo.png");
    {
        ScriptedConvert convert(input);
        std::wstring pdf;
        EXPECT_FALSE(convert.Convert(pdf));
        EXPECT_EQ(QStringList{"myphoto.png"}, TempFiles());
    }
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(input));
}

TEST_F(OfficeConvertTest, StalePdfNeverPassesForANewOne)
{
    const QString stale = TempFolder() + "/deck.pdf";
    ASSERT_TRUE(WriteFile(stale, "%PDF-1.4 from an earlier lesson"));
    ConvertLogCapture log;
    // The converter returns 0 without writing. Were the old deck.pdf still in place, the check for
    // an existing PDF would accept it as the new result, so it has to be deleted before the
    // converter runs.
    ScriptedConvert convert(Input("deck.pptx"), ScriptedConvert::Returns(0));
    std::wstring pdf;
    EXPECT_FALSE(convert.Convert(pdf));
    EXPECT_EQ(std::vector<std::string>{"user canceled"}, log.Lines());
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// One object can convert several files in turn. When the second conversion is done the first copy
// is gone, although the object still lives, and the second copy stays until the object is
// destroyed or given another file.
TEST_F(OfficeConvertTest, SecondConversionDropsTheFirstCopy)
{
    ScriptedConvert convert(Input("first deck.pptx"));
    std::wstring pdf;
    ASSERT_TRUE(convert.Convert(pdf));
    convert.SetFile(Input("second deck.pptx").toStdWString());
    ASSERT_TRUE(convert.Convert(pdf));
    EXPECT_EQ(TempFolder() + "/seconddeck.pdf", QString::fromStdWString(pdf));
    EXPECT_FALSE(QFileInfo::exists(TempFolder() + "/firstdeck.pptx"));
    EXPECT_TRUE(QFileInfo::exists(TempFolder() + "/seconddeck.pptx"));
}

TEST_F(OfficeConvertTest, FactoryMakesAnEmptyConverter)
{
    // The factory returns a plain pointer and the caller owns it. No file has been set, so Convert
    // fails without an exception.
    std::unique_ptr<IFileConvert> convert(CreateFileConvert());
    std::wstring pdf;
    EXPECT_FALSE(convert->Convert(pdf));
    EXPECT_TRUE(IsOfficeDefaultProgram(OfficeComponent::Excel, L"xlsx"));
    // Codes outside the known range, above or below, give an empty string and not null, so the
    // text can be logged without a check.
    EXPECT_STREQ("", FileConvert::ResultText(10));
    EXPECT_STREQ("", FileConvert::ResultText(-1));
}

// The real office, on a name with a space: the deck becomes a PDF in the
// temporary folder and the working copy goes with the object.
TEST_F(OfficeConvertTest, RealPresentationConvertsFromItsCopy)
{
    const QString input = folder_ + "/Lesson 1.pptx";
    ASSERT_TRUE(QFile::copy(test::OfficeSample("slides.pptx"), input));
    ASSERT_TRUE(MsoInitialize());
    std::wstring pdf;
    {
        FileConvert convert(input.toStdWString());
        ASSERT_TRUE(convert.Convert(pdf));
        // The working path is read inside the block, while the copy belongs to a living converter.
        EXPECT_EQ(TempFolder() + "/Lesson1.pptx", QString::fromStdWString(convert.WorkingPath()));
    }
    // The converter's block has ended before the office is shut down, so no conversion object is
    // left at this point.
    MsoUninitialize();
    EXPECT_EQ(TempFolder() + "/Lesson1.pdf", QString::fromStdWString(pdf));
    // The output of the real office is not fixed byte for byte, so only the mark at the start of a
    // PDF is checked.
    EXPECT_TRUE(ReadFile(QString::fromStdWString(pdf)).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(TempFolder() + "/Lesson1.pptx"));
}

}  // namespace
}  // namespace velqo
