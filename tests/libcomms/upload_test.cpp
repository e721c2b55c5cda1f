/*
 * Checks the multipart uploads of HttpClientQtImpl by comparing the parts a stub server received
 * with the files and fields passed in. UploadFile and UploadCourseware have their response ready
 * when they return, so each test calls one and then reads LastResponse directly. Files that cannot
 * be used are answered with an error body made locally, and the server sees no request.
 */
#include "libcomms/http_client_qt_impl.h"

#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velqo {
namespace {

using test::HttpReply;
using test::HttpStub;
using test::JsonObjectOf;
using test::MultipartPart;

// Gives every test its own folder, server and engine. The server answers /upload with a success
// body, so an error body in a response must come from the engine itself.
class Upload : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::MakeFolder("upload");
        HttpReply reply;
        reply.body = R"({"hasError":false,"code":0})";
        stub.On("/upload", reply);
    }

    std::string WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    }

    // Copies by iterators because the body is a vector of char and need not end in a NUL. Call it
    // only after an upload, since it reads the last response.
    std::string Body()
    {
        const std::vector<char>& body = engine.LastResponse()->body();
        return std::string(body.begin(), body.end());
    }

    // Needs at least one received request, because last() on an empty list is not allowed.
    QList<MultipartPart> SentParts() { return stub.Requests().last().Parts(); }

    QString folder;
    HttpStub stub;
    HttpClientQtImpl engine;
    // Built from stub during construction, so stub has to be declared earlier.
    const std::string url = stub.Url("/upload").toStdString();
};

TEST_F(Upload, FileUploadSendsFieldsInNameOrderThenTheFile)
{
    // Length 12 takes the 11 written bytes plus the NUL that closes the literal. The content thus
    // has a NUL in the middle and one at the end, and both must arrive.
    const std::string path = WriteFile("课堂 log.zip", QByteArray("PK\x03\x04\0\xff data", 12));
    // std::map sorts by key, so the parts go out as courseUuid, note, token, whatever the order
    // here. The note mixes a character Latin-1 has with one it lacks.
    std::map<std::string, std::string> args = {{"token", "t-1"}, {"courseUuid", "c-2"}, {"note", "é中"}};
    engine.UploadFile(url.c_str(), path.c_str(), args);
    EXPECT_EQ(Body(), R"({"hasError":false,"code":0})");

    const QList<MultipartPart> parts = SentParts();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"courseUuid\"");
    EXPECT_EQ(parts[0].body, "c-2");
    EXPECT_EQ(parts[1].Disposition(), "form-data; name=\"note\"");
    EXPECT_EQ(parts[1].body, "\xE9?");  // Latin-1, the rest as "?"
    EXPECT_EQ(parts[2].Disposition(), "form-data; name=\"token\"");
    // UploadFile sends the whole path as the file name, while UploadCourseware cuts it down to the
    // last component.
    EXPECT_EQ(parts[3].Disposition(),
              "form-data; name=\"file\";filename=\"" + QByteArray::fromStdString(path) + "\"");
    EXPECT_EQ(parts[3].body, QByteArray("PK\x03\x04\0\xff data", 12));
    for (const MultipartPart& part : parts)
        EXPECT_FALSE(part.headers.contains("content-type"));
    EXPECT_TRUE(stub.Requests().last().headers.value("content-type").startsWith("multipart/form-data"));
}

TEST_F(Upload, UnusableFilesAreRefusedWithoutSending)
{
    const std::string empty = WriteFile("empty.txt", QByteArray());
    struct Case {
        std::string path;
        int code;
    };
    // An empty path gives 505, a missing or zero-length file 506, and a folder 507. Both upload
    // calls must agree on these codes, with originalFile playing the part of the single file in
    // UploadCourseware.
    const Case cases[] = {
        {"", 505},
        {(folder + "/missing.txt").toStdString(), 506},
        {empty, 506},
        {folder.toStdString(), 507},
    };
    std::map<std::string, std::string> args = {{"token", "t"}};
    for (const Case& c : cases) {
        engine.UploadFile(url.c_str(), c.path.c_str(), args);
        const QJsonObject body = JsonObjectOf(Body());
        EXPECT_EQ(body.value("code").toInt(), c.code) << c.path;
        EXPECT_TRUE(body.value("hasError").toBool());
        EXPECT_EQ(body.value("message").toString(), "");

        std::map<std::string, std::string> parts = {{"originalFile", c.path}, {"token", "t"}};
        engine.UploadCourseware(url.c_str(), parts);
        EXPECT_EQ(JsonObjectOf(Body()).value("code").toInt(), c.code) << c.path;
    }
    // Without an originalFile entry the result is the same 505 as for an empty path; a pdfFile
    // does not stand in for it.
    std::map<std::string, std::string> no_original = {{"pdfFile", empty}};
    engine.UploadCourseware(url.c_str(), no_original);
    EXPECT_EQ(JsonObjectOf(Body()).value("code").toInt(), 505);
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST_F(Upload, CoursewareUploadNamesFilesWithoutFolders)
{
    const std::string original = WriteFile("第一课.pptx", "slides");
    // Only originalFile has to exist. The pdfFile path points to nothing, yet its part is still
    // sent, with its name and an empty body.
    std::map<std::string, std::string> parts = {{"originalFile", original},
                                                {"pdfFile", (folder + "/not-made.pdf").toStdString()},
                                                {"token", "t"},
                                                {"courseUuid", "c"}};
    engine.UploadCourseware(url.c_str(), parts);
    EXPECT_EQ(Body(), R"({"hasError":false,"code":0})");
    const QList<MultipartPart> sent = SentParts();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].Disposition(), "form-data; name=\"courseUuid\"");
    EXPECT_EQ(sent[1].Disposition(),
              QString("form-data; name=\"originalFile\";filename=\"第一课.pptx\"").toUtf8());
    EXPECT_EQ(sent[1].body, "slides");
    EXPECT_EQ(sent[2].Disposition(), "form-data; name=\"pdfFile\";filename=\"not-made.pdf\"");
    EXPECT_EQ(sent[2].body, "");
    EXPECT_EQ(sent[3].Disposition(), "form-data; name=\"token\"");
}

TEST_F(Upload, HeaderBreakingCharactersInNamesAreEncoded)
{
    const std::string path = WriteFile("a\"b.txt", "x");
    // Written unchanged, the line break would end the header and turn the rest of the field name
    // into a header of its own. CR and LF become %0D%0A, so it all stays inside the quoted name.
    std::map<std::string, std::string> args = {{"bad\r\nX-Injected: 1", "v"}};
    engine.UploadFile(url.c_str(), path.c_str(), args);
    const QList<MultipartPart> parts = SentParts();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"bad%0D%0AX-Injected: 1\"");
    EXPECT_FALSE(parts[0].headers.contains("x-injected"));
    // A quote in the file name would close the quoted value early, so it is sent as %22. Only the
    // end is compared because the folder comes first.
    EXPECT_TRUE(parts[1].Disposition().endsWith("a%22b.txt\""));
}

}  // namespace
}  // namespace velqo
