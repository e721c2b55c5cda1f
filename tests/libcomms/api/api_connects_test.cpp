/*
 * Checks what the request classes put on the wire: the address, the JSON body or the form fields.
 * Expected addresses come from the same endpoint table through EndpointFixture::Value, so the
 * tests pin how a connect uses its entry rather than the entry's text. Most cases only construct a
 * connect and read it back. Two go through connect() to the fixture's HTTP stub, where the reply
 * must be registered first and the received request is then inspected.
 */
#include "libcomms/api_get_connects.h"
#include "libcomms/api_post_connects.h"
#include "libcomms/api_transfer_connects.h"
#include "libcomms/struct_json_writer.h"

#include "libbedrock/api/login_records.h"
#include "tests/libcomms/api/endpoint_fixture.h"
#include "tests/libcomms/comms_test_support.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velqo {
namespace {

using test::CountingCallback;
using test::EndpointFixture;
using test::HttpReply;
using test::JsonObjectOf;
using U = UrlConfigurator;

std::string Value(U::Url key)
{
    return EndpointFixture::Value(key);
}

TEST(CourseListConnect, RoleAndCourseTypeChooseTheEndpoint)
{
    struct Case {
        RoleType role;
        const char* course_type;
        // An int rather than the enum, so that -1 can stand for a role without an endpoint.
        int key;  // -1: no endpoint
    };
    // Only the exact text "1Tn" selects the special list: "1tn" and "1Tn " with a trailing space
    // fall back to the ordinary one. It matters only for teachers and students. Monitors have one
    // list whatever the type, and the adviser, head teacher and technical support roles share
    // another.
    const Case cases[] = {
        {kRoleTeacher, "1Tn", U::req_teacher_course_list_1tn},
        {kRoleTeacher, "1tn", U::req_teacher_course_list},
        {kRoleTeacher, "1T1", U::req_teacher_course_list},
        {kRoleTeacher, "", U::req_teacher_course_list},
        {kRoleStudent, "1Tn", U::req_student_course_list_1tn},
        {kRoleStudent, "1Tn ", U::req_student_course_list},
        {kRoleClassMonitor, "1Tn", U::req_monitor_course_list},
        {kRoleClassMonitor, "1T1", U::req_monitor_course_list},
        {kRoleCourseAdviser, "1Tn", U::req_cccr_test_course_list},
        {kRoleHeadTeacher, "x", U::req_cccr_test_course_list},
        {kRoleTechnicalSupport, "1Tn", U::req_cccr_test_course_list},
        {kRoleTechnicalSupport, "", U::req_cccr_test_course_list},
        {static_cast<RoleType>(9), "", -1},
        {static_cast<RoleType>(-1), "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.role) + " " + c.course_type);
        CourseListRequest request;
        request.token = "tok";
        request.pageNo = "2";
        request.pageSize = "20";
        request.courseType = c.course_type;
        // Roles outside the known range get an empty base, so their address is expected to be the
        // bare query.
        const std::string base = c.key < 0 ? std::string() : Value(static_cast<U::Url>(c.key));
        EXPECT_EQ(CourseListConnect(request, c.role).getRequestUrl(),
                  base + "token=tok&pageNo=2&pageSize=20");
    }
}

TEST(CourseListConnect, SetRequestBypassesTheEndpointTable)
{
    CourseListRequest request;
    request.token = "tok";
    request.pageNo = "1";
    request.pageSize = "10";
    CourseListConnect connect(request, kRoleTeacher);
    request.token = "new";
    request.courseType = "1Tn";
    // SetRequest rebuilds the address from the query alone. The teacher endpoint chosen by the
    // constructor is gone afterwards, and the new course type does not select another.
    EXPECT_TRUE(connect.SetRequest(request));
    EXPECT_EQ(connect.getRequestUrl(), "token=new&pageNo=1&pageSize=10");
}

TEST(GetConnects, QueriesFollowTheEndpointValueExactly)
{
    AllAgoraUidRequest agora;
    agora.token = "0f8e-TOKEN_1.x~";
    agora.courseUuid = "c9a1-77";
    // The query is joined straight onto the endpoint value, so any separator such as a question
    // mark has to be part of that value. The characters - . _ and ~ stay unencoded.
    EXPECT_EQ(AllAgoraUidConnect(agora).getRequestUrl(),
              Value(U::req_all_agora_uid) + "token=0f8e-TOKEN_1.x~&courseUuid=c9a1-77");

    QueryRmtHelpStateRequest help;
    help.token = "t";
    help.technicalAssistanceUuid = "h-1";
    EXPECT_EQ(QueryRmtHelpStateConnect(help).getRequestUrl(),
              Value(U::req_query_remote_help_state) + "token=t&technicalAssistanceUuid=h-1");

    StarCommentRequest star;
    star.token = "";
    star.star = "5";
    // An empty value still sends its key, as "token=".
    EXPECT_EQ(StarCommentConnect(star).getRequestUrl(), Value(U::req_star_comment) + "token=&star=5");

    // A request without fields adds nothing to the endpoint value.
    EXPECT_EQ(LeaveClassroomConnect(LeaveCourseRoomRequest{}).getRequestUrl(), Value(U::req_leave_classroom));
}

// A value cannot add or split pairs of the query.
TEST(GetConnects, ValuesArePercentEncoded)
{
    AllAgoraUidRequest agora;
    // Unescaped, this token would bring in a second courseUuid. With & as %26 and = as %3D it
    // remains one value, and the space in the next field becomes %20 rather than a plus sign.
    agora.token = "a&courseUuid=evil";
    agora.courseUuid = "课 1";
    EXPECT_EQ(AllAgoraUidConnect(agora).getRequestUrl(),
              Value(U::req_all_agora_uid) + "token=a%26courseUuid%3Devil&courseUuid=%E8%AF%BE%201");
}

TEST(PostConnects, EachCallPostsItsRecordToItsEndpoint)
{
    // The factory hides the different constructor types behind the common base, which lets one
    // loop check them all. The lambdas capture the records by reference, so the records must
    // outlive the loop.
    struct Case {
        const char* name;
        U::Url key;
        std::function<HttpPostConnect*()> make;
        std::string body;
    };
    StructJsonWriter writer;
    // These records are filled by position, so reordering the fields of a struct would silently
    // swap values here, as nearly all of them are strings.
    CancelRmtHelpRequest cancel{"t", "h-1"};
    CoursewareImgListRequest pages{"t", "cw-1"};
    CoursewareListRequest list{"t"};
    DeleteCoursewareRequest remove{"t", "cw-2"};
    EnterCourseRoomRequest enter{"t", "c-1"};
    FeedbackRequest feedback{"t", "声音小", "Debian 12", "2.0.1.0"};
    FinishCourseRequest finish{"t", "c-2"};
    LoginRequestCRM crm{"staff", "pw", "pc", "3", "1700000000", "", "dev"};
    RemoteHelpRequest help{"t", "123", "pw", "[\"a\"]"};
    SaveDeviceInfoRequest device;
    device.token = "t";
    device.tabletDevice = "pen";
    StartRecordRequest start;
    start.token = "t";
    start.idleLimitSec = "30";
    StopRecordRequest stop{"t", "c-3"};
    StudentCommentRequest student{"c-4", "5", "good", "s1,s2", "t"};
    TeacherCommentRequest teacher{"c-5", "well done", "t"};
    const Case cases[] = {
        {"cancel help", U::req_cancel_remote_help, [&] { return new CancelRmtHelpConnect(cancel); },
         writer.Serialize(cancel)},
        {"page list", U::req_courseware_img_list, [&] { return new CoursewareImgListConnect(pages); },
         writer.Serialize(pages)},
        {"courseware list", U::req_courseware_list, [&] { return new CoursewareListConnect(list); },
         writer.Serialize(list)},
        {"delete", U::req_delete_courseware, [&] { return new DeleteCoursewareConnect(remove); },
         writer.Serialize(remove)},
        {"enter", U::req_enter_course_room, [&] { return new EnterCourseRoomConnect(enter); },
         writer.Serialize(enter)},
        {"feedback", U::req_feedback, [&] { return new FeedbackConnect(feedback); },
         writer.Serialize(feedback)},
        {"finish", U::req_finish_course, [&] { return new FinishCourseConnect(finish); },
         writer.Serialize(finish)},
        {"crm login", U::req_crm_login, [&] { return new LoginConnectCRM(crm); }, writer.Serialize(crm)},
        {"remote help", U::req_remote_help, [&] { return new RemoteHelpConnect(help); },
         writer.Serialize(help)},
        {"device", U::req_save_device_info, [&] { return new SaveDeviceInfoConnect(device); },
         writer.Serialize(device)},
        {"start record", U::req_startrecord, [&] { return new StartRecordConnect(start); },
         writer.Serialize(start)},
        {"stop record", U::req_stoprecord, [&] { return new StopRecordConnect(stop); },
         writer.Serialize(stop)},
        {"student comment", U::req_student_comment, [&] { return new StudentCommentConnect(student); },
         writer.Serialize(student)},
        {"teacher comment", U::req_teacher_comment, [&] { return new TeacherCommentConnect(teacher); },
         writer.Serialize(teacher)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory returns a raw pointer, and ownership is taken here so that a failed check
        // cannot leak it.
        std::unique_ptr<HttpPostConnect> post(c.make());
        EXPECT_EQ(post->getRequestUrl(), Value(c.key));
        // The expected body comes from the same writer, so this proves only that the connect
        // passes its record through unchanged. The literal checks after the loop fix the actual
        // text.
        EXPECT_EQ(post->getData(), c.body);
        EXPECT_EQ(post->getRequestType(), kRequestPost);
    }
    // Spot checks of the wire form the writer gives.
    EXPECT_EQ(CoursewareImgListConnect(pages).getData(), R"({"token":"t","coursewareUuid":"cw-1"})");
    // The JSON order is the writer's own and differs from the record's: "5" is the second value
    // given but star is the fourth key sent.
    EXPECT_EQ(
        StudentCommentConnect(student).getData(),
        R"({"courseUuid":"c-4","remark":"good","token":"t","star":"5","classAppraiseStarUuids":"s1,s2"})");
}

TEST(PostConnects, DelayCourseSendsOvertimeAsANumber)
{
    DelayCourseRequest delay;
    delay.token = "t";
    delay.courseUuid = "c";
    delay.overtime = 15;
    DelayCourseConnect post(delay);
    EXPECT_EQ(post.getRequestUrl(), Value(U::req_delay_course));
    // overtime is sent without quotes, unlike the numeric text fields of other records, such as
    // star.
    EXPECT_EQ(post.getData(), R"({"token":"t","courseUuid":"c","overtime":15})");
}

TEST(PostConnects, LoginTravelsEndToEndAndItsReplyParses)
{
    HttpReply reply;
    reply.body = R"({"hasError":false,"code":0,"message":"","data":{"token":"new-token","agoraUid":42}})";
    // The reply has to be in place before connect() runs.
    EndpointFixture::Stub().On(EndpointFixture::Path(U::req_login), reply);
    LoginRequest login{"13800000000", "hash", "pc", "0", "1700000000", "", "dev-1"};
    // Declared before the connect, so the counters still exist when the connect is destroyed.
    CountingCallback::Counters counts;
    LoginConnect post(login);
    post.setRespCallback(new CountingCallback(counts));
    post.connect();

    // The request is read right after connect() with no waiting, which relies on connect()
    // returning only when the exchange is over.
    const auto sent = EndpointFixture::Stub().Requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, EndpointFixture::Path(U::req_login));
    // Empty fields are sent too, here the token, and the password goes out exactly as the record
    // holds it.
    EXPECT_EQ(sent.body, R"({"phone":"13800000000","password":"hash","deviceType":"pc","userType":"0",)"
                         R"("timestamp":"1700000000","token":"","deviceId":"dev-1"})");
    EXPECT_EQ(counts.handled, 1);
    LoginResponseEx parsed;
    ASSERT_TRUE(parsed.Deserialize(counts.LastBody().c_str()));
    EXPECT_FALSE(parsed.GetParseObject().hasError);
    // The token in the reply differs from the empty one sent, so a match proves that it was parsed
    // from the response.
    EXPECT_EQ(parsed.GetParseObject().data.token, "new-token");
    EXPECT_EQ(parsed.GetParseObject().data.agoraUid, 42u);
}

TEST(UploadConnects, CarryTheirFormValuesAndFile)
{
    UploadRecordFileRequest record{"t", "c-1", "/rec/课堂.mp4"};
    UploadRecordFileConnect record_upload(record);
    EXPECT_EQ(record_upload.getRequestUrl(), Value(U::req_upload_record_file));
    // The file path is not among the form values; it is kept apart and turned from UTF-8 into a
    // wide string.
    EXPECT_EQ(record_upload.getArgs(), (HttpUploadFileConnect::Args{{"token", "t"}, {"courseUuid", "c-1"}}));
    EXPECT_EQ(record_upload.getFilePath(), L"/rec/课堂.mp4");
    EXPECT_EQ(record_upload.getRequestType(), kRequestUploadFile);

    UploadLogFileConnect log_upload(UploadLogFileRequest{"t", "/logs/a.zip"});
    EXPECT_EQ(log_upload.getRequestUrl(), Value(U::req_upload_log_file));
    EXPECT_EQ(log_upload.getArgs(), (HttpUploadFileConnect::Args{{"token", "t"}}));
    EXPECT_EQ(log_upload.getFilePath(), L"/logs/a.zip");

    // The second field is the file that is uploaded, while the third and fourth are sent only as
    // text, under originalFile and pdfFile. The last one, "a.pptx", does not appear in the form
    // values.
    UploadCoursewareRequest courseware{"t", "/cw/a.pdf", "/cw/a.pptx", "/cw/a.pdf", "a.pptx"};
    UploadCoursewareConnect courseware_upload(courseware);
    EXPECT_EQ(courseware_upload.getRequestUrl(), Value(U::req_upload_courseware_source));
    EXPECT_EQ(courseware_upload.getArgs(),
              (HttpUploadFileConnect::Args{
                  {"token", "t"}, {"originalFile", "/cw/a.pptx"}, {"pdfFile", "/cw/a.pdf"}}));
    EXPECT_EQ(courseware_upload.getFilePath(), L"/cw/a.pdf");

    // Malformed UTF-8 in a path must not make the constructor throw.
    UploadLogFileConnect bad_path(UploadLogFileRequest{"t", "/logs/\xff.zip"});
    EXPECT_FALSE(bad_path.getFilePath().empty());
}

TEST(UploadConnects, RecordFileUploadReachesTheServer)
{
    const QString folder = test::TestEnvironment::MakeFolder("record_upload");
    QFile file(folder + "/lesson.mp4");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MP4DATA");
    // Closing writes out the buffered bytes, so the upload reads the complete file.
    file.close();
    HttpReply reply;
    reply.body = R"({"hasError":false})";
    EndpointFixture::Stub().On(EndpointFixture::Path(U::req_upload_record_file), reply);

    CountingCallback::Counters counts;
    UploadRecordFileConnect upload(UploadRecordFileRequest{"t", "c-1", file.fileName().toStdString()});
    upload.setRespCallback(new CountingCallback(counts));
    upload.connect();

    EXPECT_EQ(counts.LastBody(), R"({"hasError":false})");
    const auto parts = EndpointFixture::Stub().Requests().last().Parts();
    // Two form values and the file. The values arrive in name order, courseUuid before token,
    // although the record lists the token first, and the file comes last.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].Disposition(), "form-data; name=\"courseUuid\"");
    EXPECT_EQ(parts[1].Disposition(), "form-data; name=\"token\"");
    EXPECT_EQ(parts[2].body, "MP4DATA");
}

TEST(CoursewareImgConnect, TakesItsAddressFromTheRecordAlone)
{
    CoursewareImgRequest request;
    request.coursewareImgUrl_ = "http://cdn.example/cw/12/page1.png";
    request.coursewareImgPath_ = "/data/courseware/12/page1.png";
    request.md5_ = "0123456789abcdef0123456789abcdef";
    request.courware_id_ = "12";
    // The address is taken as it stands from the record, with no endpoint value in front and no
    // query behind. The checksum is handed back unchanged for the caller to use.
    CoursewareImgConnect download(request);
    EXPECT_EQ(download.getRequestUrl(), "http://cdn.example/cw/12/page1.png");
    EXPECT_EQ(download.getFilePath(), L"/data/courseware/12/page1.png");
    EXPECT_EQ(download.GetMd5(), "0123456789abcdef0123456789abcdef");
}

}  // namespace
}  // namespace velqo
