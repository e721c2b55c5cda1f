/*
 * Checks that a document's type is read from its content and not from its file name: compound
 * files by the bytes at offset 512, zip packages by the first part name in their
 * "[Content_Types].xml". The fixture builds small real files in a folder named after the running
 * test and hands their paths to DetectFileTypeByContent. The two steps that work on bytes alone,
 * DetectOleFileType and ReadFirstOverridePartName, are also called directly, so a failure shows
 * whether the matching or the file handling went wrong.
 */
#include "mirolan/backend/file_type_detection.h"

#include "tests/mirolan/backend/courseware_test_files.h"
#include "tests/support/test_environment.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/zip_file.h"

#include <QDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::ReadFile;
using test::WriteFile;

const QByteArray kOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Takes int values because a braced list of char would reject constants above 0x7F, such as 0xEC,
// as narrowing where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// A compound file: the signature, then subheader at offset 512.
QByteArray CompoundFile(const QByteArray& subheader)
{
    QByteArray content = kOle;
    // The signature has 8 bytes, so 504 zeros follow and the subheader starts at 512. An empty
    // subheader gives a file of exactly 512 bytes.
    content.append(QByteArray(512 - content.size(), '\0'));
    return content + subheader;
}

class FileTypeDetectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // current_test_info() is null outside a running test, so the name is read here and not in
        // a static initializer.
        folder_ = test::TestEnvironment::MakeFolder(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = folder_ + "/" + name;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(WriteFile(path, content));
        return path;
    }

    // A package whose "[Content_Types].xml" holds types, with the local
    // header Office writes (version 2.0, flags 6).
    QString Package(const QString& name, const QByteArray& types, bool office_header = true)
    {
        const QString entry = folder_ + "/[Content_Types].xml";
        EXPECT_TRUE(WriteFile(entry, types));
        const QString document = folder_ + "/document.xml";
        EXPECT_TRUE(WriteFile(document, "<document/>"));
        // "[Content_Types].xml" is listed first and word/document.xml goes into every package,
        // even those expected to be PowerPoint or Excel. The entry names therefore cannot be what
        // decides the type.
        const QString archive = folder_ + "/" + name;
        ZipFile zip;
        EXPECT_TRUE(zip.Compress(archive, QStringList{"[Content_Types].xml", "word/document.xml"},
                                 QStringList{entry, document}));
        QFile::remove(entry);
        QFile::remove(document);
        if (office_header) {
            QByteArray bytes = ReadFile(archive);
            // Offset 4 is right behind the PK signature of the first local header: 14 00 is
            // version 20 (2.0), 06 00 the flags, both little-endian. The length stays the same, so
            // the offsets in the central directory remain valid.
            bytes.replace(4, 4, Bytes({0x14, 0x00, 0x06, 0x00}));
            EXPECT_TRUE(WriteFile(archive, bytes));
        }
        return archive;
    }

    // The first Override has no PartName and must be skipped, and the last names a part of no
    // document type. Only the middle one, with the given name, leads to the expected result. The
    // name is inserted unescaped, so it must hold no XML special characters.
    static QByteArray Types(const QByteArray& first_override)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override ContentType=\"application/x-no-part\"/>"
               "<Override PartName=\"" +
               first_override +
               "\" ContentType=\"application/main\"/>"
               "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/core\"/></Types>";
    }

    QString folder_;
};

TEST_F(FileTypeDetectionTest, CompoundFileSubheaders)
{
    struct Case {
        const char* what;
        QByteArray subheader;
        int type;
    };
    // The short rows fix the lengths: Word matches with 4 bytes, while PowerPoint's A0 46 1D F0
    // needs more. After FD FF FF FF the sixth byte 00 or 02 means Excel and 01 nothing, but 0E 00
    // 00 00 is PowerPoint although its sixth byte is 00 too.
    const Case cases[] = {
        {"word", Bytes({0xEC, 0xA5, 0xC1, 0x00, 0x41, 0x00, 0x00, 0x00}), kFileDoc},
        {"word, only 4 bytes", Bytes({0xEC, 0xA5, 0xC1, 0x00}), kFileDoc},
        {"word, 3 bytes", Bytes({0xEC, 0xA5, 0xC1}), kFileUnknown},
        {"ppt A0", Bytes({0xA0, 0x46, 0x1D, 0xF0, 0x11, 0x22, 0x33, 0x44}), kFilePpt},
        {"ppt 00 6E", Bytes({0x00, 0x6E, 0x1E, 0xF0, 0x01}), kFilePpt},
        {"ppt 0F 00", Bytes({0x0F, 0x00, 0xE8, 0x03, 0x7F, 0x10, 0x20, 0x30}), kFilePpt},
        {"ppt, 4 bytes only", Bytes({0xA0, 0x46, 0x1D, 0xF0}), kFileUnknown},
        {"ppt sector marker", Bytes({0xFD, 0xFF, 0xFF, 0xFF, 0x0E, 0x00, 0x00, 0x00}), kFilePpt},
        {"excel", Bytes({0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00}), kFileXls},
        {"excel marker 00", Bytes({0xFD, 0xFF, 0xFF, 0xFF, 0x20, 0x00, 0x5A, 0x11}), kFileXls},
        {"excel marker 02", Bytes({0xFD, 0xFF, 0xFF, 0xFF, 0x23, 0x02, 0x00, 0x01}), kFileXls},
        {"marker, other sixth", Bytes({0xFD, 0xFF, 0xFF, 0xFF, 0x23, 0x01, 0x00, 0x01}), kFileUnknown},
        {"nothing known", Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}), kFileUnknown},
        {"no subheader", QByteArray(), kFileUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, DetectOleFileType(c.subheader)) << c.what;
        // The name file.bin gives no hint of the type, so the answer has to come from the content.
        EXPECT_EQ(c.type, DetectFileTypeByContent(Write("file.bin", CompoundFile(c.subheader)))) << c.what;
    }
}

TEST_F(FileTypeDetectionTest, PackagesByTheirFirstPartName)
{
    struct Case {
        const char* part;
        int type;
    };
    const Case cases[] = {
        {"/word/document.xml", kFileDocx},
        {"/ppt/presentation.xml", kFilePptx},
        {"/xl/workbook.xml", kFileXlsx},
        // "word" wins over "ppt" and "xl"; matching is case-sensitive.
        {"/ppt/wordart.xml", kFileDocx},
        {"/XL/workbook.xml", kFileUnknown},
        {"/_rels/.rels", kFileUnknown},
    };
    for (const Case& c : cases) {
        const QString package = Package("package.zip", Types(c.part));
        EXPECT_EQ(c.type, DetectFileTypeByContent(package)) << c.part;
    }
}

TEST_F(FileTypeDetectionTest, WhatIsNoDocument)
{
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(folder_ + "/missing.docx"));
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(Write("empty.doc", QByteArray())));
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(Write("text.doc", "plain words, no document")));
    // Five of the eight signature bytes are not enough.
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(Write("short.doc", kOle.left(5))));
    // A zip with another writer's header is not taken for a package.
    EXPECT_EQ(kFileUnknown,
              DetectFileTypeByContent(Package("plain.zip", Types("/word/document.xml"), false)));
    // An Office header on something that is no zip at all.
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(
                                Write("broken.docx", Bytes({0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x06, 0x00}) +
                                                         QByteArray(100, 'x'))));
}

TEST_F(FileTypeDetectionTest, PackageDetectionLeavesNothingBehind)
{
    const QString data = DirectoryManagerImpl().GetUserDataDirPath();
    // The folder must exist before the first listing, or creating it during detection would go
    // unnoticed.
    QDir().mkpath(data);
    const QStringList before = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // One package is recognized and one holds no valid XML, so both outcomes have to leave the
    // folder's listing as it was.
    EXPECT_EQ(kFileDocx, DetectFileTypeByContent(Package("lesson.docx", Types("/word/document.xml"))));
    EXPECT_EQ(kFileUnknown, DetectFileTypeByContent(Package("odd.docx", "not xml at all")));
    EXPECT_EQ(before, QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(ContentTypesTest, FirstOverrideWithAPartName)
{
    EXPECT_EQ("/ppt/presentation.xml",
              ReadFirstOverridePartName("<Types><Override/><Override PartName=\"/ppt/presentation.xml\"/>"
                                        "<Override PartName=\"/word/x.xml\"/></Types>"));
    // Without a named Override, with text that is not XML and with empty input the result is an
    // empty string.
    EXPECT_EQ("", ReadFirstOverridePartName("<Types><Default Extension=\"xml\"/></Types>"));
    EXPECT_EQ("", ReadFirstOverridePartName("no xml"));
    EXPECT_EQ("", ReadFirstOverridePartName(QByteArray()));
}

}  // namespace
}  // namespace velqo
