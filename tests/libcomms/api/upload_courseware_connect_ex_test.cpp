/*
 * Checks the courseware source upload against the shared stub in three situations: an accepted
 * post, a server error and a source file that cannot be opened. The fixture writes a small source
 * file and fills the request; a test sets the reply with Serve, runs Connect and compares
 * GetResult with what the callback received.
 */
#include "libcomms/upload_courseware_connect_ex.h"

#include "libbedrock/api/courseware_replies.h"
#include "tests/libcomms/api/endpoint_fixture.h"
#include "tests/libcomms/comms_test_support.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

using test::CountingCallback;
using test::EndpointFixture;
using test::HttpReply;
using test::JsonObjectOf;
using test::WaitUntil;

class CoursewareUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = test::TestEnvironment::MakeFolder("courseware_upload");
        // The non-ASCII name lets the first test check that the file name reaches the server as
        // UTF-8.
        source = folder + "/第一课.pptx";
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        request.token = "tok";
        request.originalFile = source.toStdString();
        request.originalName = "第一课";
        // These two paths name nothing real. The first test's count of four parts shows that
        // neither adds a part to the upload.
        request.file = "/unused/file";
        request.pdfFile = "/unused/pdf";
    }

    // The stub outlives each test and keeps the requests of earlier ones, so this count is only
    // meaningful as a difference between two calls.
    int Sent() const
    {
        int count = 0;
        for (const auto& r : EndpointFixture::Stub().Requests())
            count += r.path == path ? 1 : 0;
        return count;
    }

    void Serve(int status, const QByteArray& body)
    {
        HttpReply reply;
        reply.status = status;
        reply.body = body;
        EndpointFixture::Stub().On(path, reply);
    }

    const QByteArray path = EndpointFixture::Path(UrlConfigurator::req_upload_courseware_source);
    // A zip signature, then text; the literal holds no NUL, so its size is its own.
    const QByteArray contents = QByteArrayLiteral("PK\x03\x04 slides");
    QString source;
    UploadCoursewareRequest request;
    CountingCallback::Counters counts;
    // The fixture keeps ownership and the uploads get a bare pointer. Declared after counts, the
    // handler is destroyed first, as its destructor still writes to them.
    std::unique_ptr<CountingCallback> handler = std::make_unique<CountingCallback>(counts);
};

TEST_F(CoursewareUpload, BlockingUploadSendsItsThreePartsAndKeepsTheReply)
{
    const QByteArray answer =
        R"({"hasError":false,"code":0,"data":{"coursewareUuid":"cw-9","coursewareName":"第一课"}})";
    Serve(200, answer);
    UploadCoursewareConnectEx upload(request);
    upload.SetResponseHandler(handler.get());
    upload.AppendHttpPart("isOriginalFile", "1");  // callers add parts after the built ones
    upload.Connect(false);

    EXPECT_EQ(upload.GetResult(), QString::fromUtf8(answer));
    EXPECT_EQ(counts.LastBody(), answer.toStdString());
    // The blocking call has returned, so its post is the newest request in the stub.
    const auto sent = EndpointFixture::Stub().Requests().last();
    EXPECT_EQ(sent.path, path);
    const auto parts = sent.Parts();
    // Three built parts, token, originalFile and originalName, then the one appended above.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"token\"");
    EXPECT_EQ(parts[0].body, "tok");
    EXPECT_EQ(parts[1].Disposition(),
              QString("form-data; name=\"originalFile\";filename=\"第一课.pptx\"").toUtf8());
    EXPECT_EQ(parts[1].body, contents);
    EXPECT_EQ(parts[2].Disposition(), "form-data; name=\"originalName\"");
    EXPECT_EQ(parts[2].body, QString("第一课").toUtf8());
    EXPECT_EQ(parts[3].Disposition(), "form-data; name=\"isOriginalFile\"");
}

TEST_F(CoursewareUpload, FailedUploadBecomesAnErrorEnvelopeWithTheServerText)
{
    Serve(500, "storage full");
    UploadCoursewareConnectEx upload(request);
    upload.SetResponseHandler(handler.get());
    upload.Connect(true);
    // An asynchronous Connect returns before the answer, so the result may be read only after the
    // callback has run.
    ASSERT_TRUE(WaitUntil([&] { return counts.handled == 1; }));

    UploadCoursewareResponseEx parsed;
    ASSERT_TRUE(parsed.Deserialize(upload.GetResult().toUtf8().constData()));
    EXPECT_TRUE(parsed.GetParseObject().hasError);
    EXPECT_EQ(parsed.GetParseObject().message, "storage full");
    // The envelope's code stays 0; the HTTP status 500 does not appear in it.
    EXPECT_EQ(parsed.GetParseObject().code, 0);
    EXPECT_EQ(counts.LastBody(), upload.GetResult().toStdString());
}

TEST_F(CoursewareUpload, UnopenableSourceFailsAtOnceWithoutPosting)
{
    // The stub would answer with success, so an error result can only have been made on the
    // client's side.
    Serve(200, R"({"hasError":false})");
    const int before = Sent();
    request.originalFile = (source + ".gone").toStdString();
    for (bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous);
        // counts carries over between the two passes: the first goes from 0 to 1, the second from
        // 1 to 2.
        const int handled = counts.handled;
        UploadCoursewareConnectEx upload(request);
        upload.SetResponseHandler(handler.get());
        upload.Connect(asynchronous);
        EXPECT_EQ(counts.handled, handled + 1);  // before Connect returns, in both modes
        const QJsonObject result = JsonObjectOf(upload.GetResult().toStdString());
        EXPECT_TRUE(result.value("hasError").toBool());
        EXPECT_EQ(result.value("message").toString(), "open file failed");
        // The condition is never true, so this just runs events for 100 ms, time for a late second
        // delivery or a stray post to show up.
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(counts.handled, handled + 1);
    }
    EXPECT_EQ(Sent(), before);
}

}  // namespace
}  // namespace velqo
