// The seeded courseware: the teacher's list, its page images fetched the way
// the client fetches them (checked against their digests), its PDF and its
// information.

#include "tests/devserver/devserver_calls.h"

#include "tests/support/test_environment.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/api_post_connects.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QFile>

namespace velqo::test {
namespace {

// Failures are recorded with EXPECT, since the fatal ASSERT macros need a function that returns
// void. After a refused reply the caller still gets whatever data was parsed, so callers check the
// number of pages themselves.
std::vector<CoursewareImage> PagesOf(const std::string& courseware, int role = kRoleStudent)
{
    CoursewareImgListRequest request;
    request.set_token(TokenOf(role));
    request.set_coursewareUuid(courseware);
    const auto reply = Parse<CoursewareImgListResponseEx>(Send<CoursewareImgListConnect>(request));
    EXPECT_FALSE(reply.hasError) << reply.message;
    return reply.data;
}

// Looks the seeded courseware up by uuid and so does not depend on its place in the list or on how
// many others there are.
TEST(DevServerCourseware, TheTeachersListHoldsTheSeededCourseware)
{
    CoursewareListRequest request;
    request.set_token(TokenOf(kRoleTeacher));
    const auto reply = Parse<CoursewareListResponseEx>(Send<CoursewareListConnect>(request));
    ASSERT_FALSE(reply.hasError) << reply.message;
    const auto seeded = std::find_if(reply.data.begin(), reply.data.end(), [](const Courseware& c) {
        return c.coursewareUuid == SeedData::kCourseware;
    });
    // Fatal, because the iterator is dereferenced from here on.
    ASSERT_NE(seeded, reply.data.end());
    EXPECT_EQ(seeded->coursewareName, "示例课件.pdf");
    EXPECT_EQ(seeded->teacherUuid, Seeded(kRoleTeacher).uuid);
    EXPECT_EQ(seeded->pageNum, 3u);
    EXPECT_EQ(seeded->converStatus, 1u);
    EXPECT_GT(seeded->updateTime, 0u);

    // The document itself is a PDF.
    const ExchangeOutcome pdf = HttpGet(QString::fromStdString(seeded->coursewareUrl));
    EXPECT_EQ(pdf.status, 200);
    EXPECT_TRUE(pdf.body.startsWith("%PDF-"));

    // A student owns no coursewares.
    request.set_token(TokenOf(kRoleStudent));
    // The same request with only the token replaced: a student gets an empty list here, where
    // reading another role's course list gives 403.
    EXPECT_TRUE(Parse<CoursewareListResponseEx>(Send<CoursewareListConnect>(request)).data.empty());
}

// Takes each page through FetchPage, then checks the stored file again on its own, so the test
// does not rest on the verification done during the download.
TEST(DevServerCourseware, PageImagesArriveWithTheBytesTheirDigestsName)
{
    const std::vector<CoursewareImage> pages = PagesOf(SeedData::kCourseware);
    ASSERT_EQ(pages.size(), 3u);
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("pages"));
    for (std::size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(pages[k].imageName);
        // k counts from 0 and the names from 1, so the three pages must come in order as
        // page_1.png to page_3.png.
        EXPECT_EQ(pages[k].imageName, "page_" + std::to_string(k + 1) + ".png");
        EXPECT_EQ(pages[k].width, 1280u);
        EXPECT_EQ(pages[k].height, 720u);
        const CoursewareImgResponse fetched = FetchPage(pages[k], folder);
        EXPECT_FALSE(fetched.hasError) << fetched.message;
        const QString path = QString::fromStdString(fetched.data.coursewarePath);
        // Md5Of gives lowercase hex, so the digest in the reply has to be written in lowercase
        // too.
        EXPECT_EQ(Md5Of(path), QByteArray::fromStdString(pages[k].imageMd5));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A PNG file opens with an eight-byte signature, of which the first four bytes are
        // compared: 0x89 and the letters PNG. The hex escape ends before the P, as that is no hex
        // digit.
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    }
    // Keeps one image served under every name from passing.
    EXPECT_NE(pages[0].imageMd5, pages[1].imageMd5);
}

// An unknown uuid gives 404 from both endpoints that take one, the information and the page list.
TEST(DevServerCourseware, InformationOfOneCoursewareAndOfNone)
{
    const std::string token = "token=" + TokenOf(kRoleStudent);
    const auto info = Parse<CoursewareInfoResponseEx>(
        Get(UrlConfigurator::req_courseware_info, token + "&coursewareUuid=" + SeedData::kCourseware));
    ASSERT_FALSE(info.hasError) << info.message;
    EXPECT_EQ(info.data.coursewareName, "示例课件.pdf");
    EXPECT_EQ(info.data.pageNum, 3);
    EXPECT_EQ(info.data.teacherUuid, Seeded(kRoleTeacher).uuid);
    EXPECT_EQ(Parse<CoursewareInfoResponseEx>(
                  Get(UrlConfigurator::req_courseware_info, token + "&coursewareUuid=x"))
                  .code,
              404);
    EXPECT_EQ(Parse<CoursewareImgListResponseEx>(
                  Send<CoursewareImgListConnect>(CoursewareImgListRequest{TokenOf(kRoleStudent), "x"}))
                  .code,
              404);
}

// Runs on the shared server, whose courseware the other tests read, so both deletes must be
// refused: 403 for a student who does not own it, 404 for an unknown id. The three pages read at
// the end show that the refused delete removed nothing.
TEST(DevServerCourseware, OnlyTheOwnerDeletes)
{
    DeleteCoursewareRequest request;
    request.set_token(TokenOf(kRoleStudent));
    request.set_coursewareId(SeedData::kCourseware);
    EXPECT_EQ(Parse<DeleteCoursewareResponseEx>(Send<DeleteCoursewareConnect>(request)).code, 403);
    request.set_coursewareId("no-such-courseware");
    EXPECT_EQ(Parse<DeleteCoursewareResponseEx>(Send<DeleteCoursewareConnect>(request)).code, 404);
    EXPECT_EQ(PagesOf(SeedData::kCourseware).size(), 3u);
}

}  // namespace
}  // namespace velqo::test
