// Uploads: coursewares the way the client's upload queue sends them (kept
// across a restart of the server on the same data folder), the Office
// original that follows a PDF, lesson record files and crash logs.

#include "tests/devserver/devserver_calls.h"

#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/page_artwork.h"

#include "tests/support/test_environment.h"

#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/recording_records.h"
#include "libcomms/api_transfer_connects.h"
#include "libcomms/struct_json_writer.h"
#include "libcomms/upload_courseware_connect_ex.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace velqo::test {
namespace {

// Puts the bytes into a folder named after the file and returns the full path. The file keeps
// exactly the given name, which matters where an upload falls back on it. QFile closes as the
// function returns, so the bytes are on disk before a caller uploads them. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestEnvironment::MakeFolder(QStringLiteral("upload_") + name) + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

// A real image of 64 by 48 pixels in one colour; the restart test compares the width the server
// lists with this 64. The format is given to save() by name, so the file is a PNG whatever suffix
// the name has.
QString WritePicture(const QString& name)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    const QString path = TestEnvironment::MakeFolder(QStringLiteral("upload_") + name) + "/" + name;
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// An upload as the upload queue makes it; url empty keeps the connection's
// own endpoint. The reply text.
std::string UploadCourseware(const std::string& token, const QString& path, const QString& url,
                             const QString& name_field, const QMap<QString, QString>& extra = {})
{
    // originalFile is the local path whose bytes are sent, originalName the name the courseware is
    // to be listed under; the two may differ, as when a PDF goes up under its presentation's name.
    UploadCoursewareRequest request;
    request.set_token(token);
    request.set_originalFile(path.toStdString());
    request.set_originalName(name_field.toStdString());
    UploadCoursewareConnectEx upload(request);
    if (!url.isEmpty())
        upload.SetUrl(url);
    // Extra form fields such as isOriginalFile or coursewareUuid have to be in the form before
    // Connect sends it.
    for (auto part = extra.begin(); part != extra.end(); ++part)
        upload.AppendHttpPart(part.key(), part.value());
    // The result is read on the next line, so the helper relies on this call coming back only when
    // the exchange is over.
    upload.Connect(false);
    return upload.GetResult().toStdString();
}

// Takes the path from the server's own endpoint table, so the tests follow a changed path by
// themselves. The key must have an entry there, as the found entry is used directly.
QString EndpointUrl(const DevServerProcess& server, UrlConfigurator::Url key)
{
    return server.Url(QString::fromStdString(FindEndpoint(key)->path));
}

// Asks for the list with the token's session and hands back only the entries; the reply's code and
// message do not reach the caller.
std::vector<Courseware> CoursewaresAt(const DevServerProcess& server, const std::string& token)
{
    CoursewareListRequest request;
    request.set_token(token);
    const ExchangeOutcome outcome = HttpPostJson(EndpointUrl(server, UrlConfigurator::req_courseware_list),
                                                 StructJsonWriter().Serialize(request));
    return Parse<CoursewareListResponseEx>(outcome.body.toStdString()).data;
}

TEST(DevServerUploads, AnUploadedCoursewareIsThereAgainAfterARestart)
{
    // A server of the test's own, since it is stopped and started again half-way.
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const QString picture = WritePicture(QStringLiteral("board.png"));
    const std::string reply =
        UploadCourseware(LogInAt(server, kRoleTeacher), picture,
                         EndpointUrl(server, UrlConfigurator::req_upload_courseware_new), "board.png",
                         {{QStringLiteral("isOriginalFile"), QStringLiteral("0")}});
    const auto uploaded = Parse<UploadCoursewareResponseEx>(reply);
    ASSERT_FALSE(uploaded.hasError) << reply;
    EXPECT_EQ(uploaded.data.coursewareName, "board.png");

    // The same object is started a second time; what the list shows afterwards can only come from
    // what the first run stored.
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    // A fresh login, so the test does not depend on sessions outliving the restart.
    const std::string token = LogInAt(server, kRoleTeacher);
    const std::vector<Courseware> list = CoursewaresAt(server, token);
    // Looked up by uuid because the list may hold other coursewares, and a name need not be
    // unique.
    const auto kept = std::find_if(list.begin(), list.end(), [&](const Courseware& courseware) {
        return courseware.coursewareUuid == uploaded.data.coursewareUuid;
    });
    ASSERT_NE(kept, list.end());
    EXPECT_EQ(kept->coursewareName, "board.png");
    EXPECT_EQ(kept->pageNum, 1u);  // a picture is its own page

    // The address comes from the list made after the restart, and what it serves must equal the
    // local file byte for byte.
    QFile original(picture);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    EXPECT_EQ(HttpGet(QString::fromStdString(kept->coursewareUrl)).body, bytes);
    CoursewareImgListRequest pages_request;
    pages_request.set_token(token);
    pages_request.set_coursewareUuid(kept->coursewareUuid);
    const auto pages = Parse<CoursewareImgListResponseEx>(
        HttpPostJson(EndpointUrl(server, UrlConfigurator::req_courseware_img_list),
                     StructJsonWriter().Serialize(pages_request))
            .body.toStdString());
    ASSERT_EQ(pages.data.size(), 1u);
    EXPECT_EQ(pages.data[0].width, 64u);
    // The listed checksum is the MD5 of the uploaded bytes in lower-case hex, so the picture must
    // have become the page unchanged, not encoded anew.
    EXPECT_EQ(QByteArray::fromStdString(pages.data[0].imageMd5),
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An uploaded PDF of three pages is listed with a picture of each page, in
// order, which the classroom downloads and checks as any page; a document
// that is no PDF at all has none.
TEST(DevServerUploads, AnUploadedPdfIsListedWithAPictureOfEachPage)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const std::string token = LogInAt(server, kRoleTeacher);
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("upload_three_pages"));
    // The drawn pages are kept, in order, as the reference for the colour comparison below. Page
    // numbers start at 1, so drawn[0] is page 1.
    QStringList drawn;
    for (int number = 1; number <= 3; ++number) {
        drawn << folder + QStringLiteral("/drawn_%1.png").arg(number);
        ASSERT_TRUE(PageArtwork::DrawPage(number, 3, drawn.back()));
    }
    const QString pdf = folder + "/三页.pdf";
    ASSERT_TRUE(PageArtwork::WritePdf(drawn, pdf));
    const auto uploaded = Parse<UploadCoursewareResponseEx>(
        UploadCourseware(token, pdf, EndpointUrl(server, UrlConfigurator::req_upload_courseware_new),
                         "三页.pdf", {{QStringLiteral("isOriginalFile"), QStringLiteral("0")}}));
    ASSERT_FALSE(uploaded.hasError) << server.Log().toStdString();
    const std::vector<Courseware> list = CoursewaresAt(server, token);
    const auto listed = std::find_if(list.begin(), list.end(), [&](const Courseware& courseware) {
        return courseware.coursewareUuid == uploaded.data.coursewareUuid;
    });
    ASSERT_NE(listed, list.end());
    EXPECT_EQ(listed->pageNum, 3u);
    EXPECT_EQ(listed->converStatus, 1u);

    CoursewareImgListRequest pages_request;
    pages_request.set_token(token);
    pages_request.set_coursewareUuid(uploaded.data.coursewareUuid);
    const auto pages = Parse<CoursewareImgListResponseEx>(
        HttpPostJson(EndpointUrl(server, UrlConfigurator::req_courseware_img_list),
                     StructJsonWriter().Serialize(pages_request))
            .body.toStdString());
    ASSERT_EQ(pages.data.size(), 3u);
    const QString downloads = TestEnvironment::MakeFolder(QStringLiteral("upload_three_pages_fetched"));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        const CoursewareImage& page = pages.data[static_cast<std::size_t>(k)];
        // Names count from 1 while the list counts from 0: entry 0 is page_1.png, entry 2 is
        // page_3.png.
        EXPECT_EQ(page.imageName, "page_" + std::to_string(k + 1) + ".png");
        EXPECT_EQ(page.width, static_cast<uint32_t>(PageArtwork::kWidth));
        EXPECT_EQ(page.height, static_cast<uint32_t>(PageArtwork::kHeight));
        const CoursewareImgResponse fetched = FetchPage(page, downloads);
        ASSERT_FALSE(fetched.hasError) << fetched.message;
        const QImage shown(QString::fromStdString(fetched.data.coursewarePath));
        // An image that failed to load has size 0 by 0, so this stops the test before a pixel is
        // read from it.
        ASSERT_EQ(shown.size(), QSize(PageArtwork::kWidth, PageArtwork::kHeight));
        // Each picture is its own page: the corner has that page's colour.
        const QColor corner = shown.pixelColor(8, PageArtwork::kHeight - 8);
        for (int other = 0; other < 3; ++other) {
            const QColor expected = QImage(drawn[other]).pixelColor(8, PageArtwork::kHeight - 8);
            // The sum of the differences in red, green and blue. With (10, 120, 200) expected and
            // (12, 119, 201) shown it is 2 + 1 + 1 = 4, which passes as the same page.
            const int distance = std::abs(corner.red() - expected.red()) +
                                 std::abs(corner.green() - expected.green()) +
                                 std::abs(corner.blue() - expected.blue());
            // The page's own colour may be off by up to 5 in total, which leaves room for rounding
            // on the way through the PDF; the other pages must differ by 13 or more. Swapped or
            // repeated pages therefore fail.
            if (other == k)
                EXPECT_LT(distance, 6) << corner.name().toStdString() << " " << expected.name().toStdString();
            else
                EXPECT_GT(distance, 12) << "page " << other + 1;
        }
    }

    // Has a PDF's opening bytes but no pages. The upload itself is still accepted, and the
    // courseware is listed with a page count of 0.
    const auto broken = Parse<UploadCoursewareResponseEx>(
        UploadCourseware(token, WriteFile(QStringLiteral("broken.pdf"), "%PDF-1.4 no pages"),
                         EndpointUrl(server, UrlConfigurator::req_upload_courseware_new), "broken.pdf",
                         {{QStringLiteral("isOriginalFile"), QStringLiteral("0")}}));
    ASSERT_FALSE(broken.hasError);
    for (const Courseware& courseware : CoursewaresAt(server, token))
        if (courseware.coursewareUuid == broken.data.coursewareUuid)
            EXPECT_EQ(courseware.pageNum, 0u);
}

// A presentation that reaches the backend as it is (the client could not
// convert it) is converted there before its pages are made.
TEST(DevServerUploads, AnOfficeDocumentIsConvertedBeforeItsPagesAreMade)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const std::string token = LogInAt(server, kRoleTeacher);
    // MIROLAN_OFFICE_SAMPLES has to be a string literal set by the build, as it is joined to the
    // file name at compile time.
    const auto uploaded = Parse<UploadCoursewareResponseEx>(
        UploadCourseware(token, QStringLiteral(MIROLAN_OFFICE_SAMPLES "/slides.pptx"),
                         EndpointUrl(server, UrlConfigurator::req_upload_courseware_new), "slides.pptx",
                         {{QStringLiteral("isOriginalFile"), QStringLiteral("0")}}));
    ASSERT_FALSE(uploaded.hasError) << server.Log().toStdString();
    for (const Courseware& courseware : CoursewaresAt(server, token)) {
        if (courseware.coursewareUuid == uploaded.data.coursewareUuid) {
            // Only a lower bound: one page is enough to show that the presentation was converted
            // and its pages were made.
            EXPECT_GE(courseware.pageNum, 1u) << server.Log().toStdString();
            EXPECT_EQ(courseware.converStatus, 1u);
        }
    }
}

// The two steps of a document converted by the client: the PDF goes first under the presentation's
// name, marked isOriginalFile 1, and the presentation follows to another endpoint with the uuid
// from the first reply. Neither file is a real document, as only uuids and codes are checked here.
TEST(DevServerUploads, AConvertedDocumentIsFollowedByItsOriginal)
{
    DevServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const std::string token = LogInAt(server, kRoleTeacher);
    const QString pdf = WriteFile(QStringLiteral("lesson.pdf"), "%PDF-1.4 converted");
    const auto first = Parse<UploadCoursewareResponseEx>(
        UploadCourseware(token, pdf, EndpointUrl(server, UrlConfigurator::req_upload_courseware_new),
                         "lesson.pptx", {{QStringLiteral("isOriginalFile"), QStringLiteral("1")}}));
    ASSERT_FALSE(first.hasError);
    const QString pptx = WriteFile(QStringLiteral("lesson.pptx"), "PK original");
    const QString source_last = EndpointUrl(server, UrlConfigurator::req_upload_courseware_source_last);
    const auto second = Parse<UploadCoursewareResponseEx>(UploadCourseware(
        token, pptx, source_last, "lesson.pptx",
        {{QStringLiteral("coursewareUuid"), QString::fromStdString(first.data.coursewareUuid)}}));
    EXPECT_FALSE(second.hasError);
    EXPECT_EQ(second.data.coursewareUuid, first.data.coursewareUuid);
    // The original joined the existing entry, and that entry stands first in the teacher's list.
    EXPECT_EQ(CoursewaresAt(server, token).front().coursewareUuid, first.data.coursewareUuid);

    // The same file and token with a uuid that names no courseware: 404, so the original cannot
    // start an entry of its own.
    const auto unknown = Parse<UploadCoursewareResponseEx>(
        UploadCourseware(token, pptx, source_last, "lesson.pptx",
                         {{QStringLiteral("coursewareUuid"), QStringLiteral("nope")}}));
    EXPECT_EQ(unknown.code, 404);
}

// A valid session with the wrong role gets 403, a token without a session 401. The empty url
// leaves each upload on the connection's own endpoint.
TEST(DevServerUploads, OnlyTeachersUploadCoursewares)
{
    const QString pdf = WriteFile(QStringLiteral("student.pdf"), "%PDF-1.4");
    const auto by_student =
        Parse<UploadCoursewareResponseEx>(UploadCourseware(TokenOf(kRoleStudent), pdf, {}, "x"));
    EXPECT_EQ(by_student.code, 403);
    const auto by_nobody = Parse<UploadCoursewareResponseEx>(UploadCourseware("bad-token", pdf, {}, "x"));
    EXPECT_EQ(by_nobody.code, 401);
    // The connection's own endpoint is the configured source upload.
    const auto by_teacher =
        Parse<UploadCoursewareResponseEx>(UploadCourseware(TokenOf(kRoleTeacher), pdf, {}, ""));
    EXPECT_FALSE(by_teacher.hasError);
    EXPECT_EQ(by_teacher.data.coursewareName, "student.pdf");  // the file's own name when none is given
}

TEST(DevServerUploads, RecordFilesAndCrashLogs)
{
    UploadRecordFileRequest record;
    record.set_token(TokenOf(kRoleTeacher));
    record.set_courseUuid(SeedData::kUpcomingCourse);
    record.set_file(WriteFile(QStringLiteral("lesson.db"), "board messages").toStdString());
    const auto stored = Parse<UploadRecordFileResponseEx>(Send<UploadRecordFileConnect>(record));
    EXPECT_FALSE(stored.hasError) << stored.message;
    // Only the course changes between the two sends, so the 404 is the answer to the unknown
    // course and not to the token or the file.
    record.set_courseUuid("no-such-course");
    EXPECT_EQ(Parse<UploadRecordFileResponseEx>(Send<UploadRecordFileConnect>(record)).code, 404);

    // Filled in by position: the token first, then the path of the file.
    UploadLogFileRequest log{TokenOf(kRoleStudent),
                             WriteFile(QStringLiteral("crash_reports.zip"), "PK zip").toStdString()};
    // Sent with a student's token, so crash logs are not kept to teachers as coursewares are. The
    // record file's reply type serves here because only hasError is read.
    EXPECT_FALSE(Parse<UploadRecordFileResponseEx>(Send<UploadLogFileConnect>(log)).hasError);
}

}  // namespace
}  // namespace velqo::test
