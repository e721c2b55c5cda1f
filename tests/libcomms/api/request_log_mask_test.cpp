// No log line of a request carries the session token: the destructor's line
// of the address (GET queries hold the token), in both sending modes, and the
// failure lines of the transfers.
#include "libcomms/api_get_connects.h"
#include "libcomms/api_post_connects.h"
#include "libcomms/api_transfer_connects.h"

#include "tests/libcomms/api/endpoint_fixture.h"
#include "tests/libcomms/comms_test_support.h"
#include "tests/support/wait_until.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace velqo {
namespace {

using test::CountingCallback;
using test::EndpointFixture;

// A token as the backend issues them, and its form in a percent-encoded query.
constexpr char kToken[] = "5e3f9a+c0/11=TOKEN";
// In the query form "+", "/" and "=" become %2B, %2F and %3D, so a search for kToken alone would
// miss an encoded token.
constexpr char kQueryToken[] = "5e3f9a%2Bc0%2F11%3DTOKEN";

std::mutex g_lines_mutex;
QStringList g_lines;

// Qt calls the handler on whichever thread logs, hence the lock. Lines are kept only here and not
// passed on to the previous handler.
void KeepLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard<std::mutex> lock(g_lines_mutex);
    g_lines.append(text);
}

// The lines logged while it lives (from any thread).
class LoggedLines {
public:
    // Old lines are cleared before the handler is installed, so a later instance starts empty. The
    // list is global, so two instances must not overlap.
    LoggedLines()
    {
        std::lock_guard<std::mutex> lock(g_lines_mutex);
        g_lines.clear();
        previous_ = qInstallMessageHandler(KeepLine);
    }
    ~LoggedLines() { qInstallMessageHandler(previous_); }
    // Returns a copy taken under the lock, which stays valid after the handler is restored and the
    // list is cleared again.
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> lock(g_lines_mutex);
        return g_lines;
    }

private:
    QtMessageHandler previous_;
};

// A name for the failure trace and a factory. The caller owns what make returns; a factory is
// needed because each sending mode gets a fresh request object.
struct RequestKind {
    const char* name;
    std::function<HttpConnectBase2*()> make;
};

TEST(RequestLogTest, NoLineOfAnyRequestKindCarriesTheToken)
{
    AllAgoraUidRequest agora{kToken, "c-1"};
    CourseListRequest courses{kToken, "1", "20", "1Tn"};
    QueryRmtHelpStateRequest help_state{kToken, "h-1"};
    StarCommentRequest star{kToken, "5"};
    EnterCourseRoomRequest enter{kToken, "c-1"};
    DelayCourseRequest delay{kToken, "c-1", 10};
    LoginRequest login{"13800000000", "pw-hash", "pc", "0", "1700000000", kToken, "dev-1"};
    UploadRecordFileRequest record{kToken, "c-1", "/nonexistent/lesson.mp4"};
    UploadLogFileRequest log_file{kToken, "/nonexistent/log.zip"};
    CoursewareImgRequest page;
    // This address is built by hand with the token already encoded, so a line that logs it
    // unmasked would trip the kQueryToken check rather than the kToken one.
    page.coursewareImgUrl_ = std::string("http://127.0.0.1:1/cw/page1.png?token=") + kQueryToken;
    page.coursewareImgPath_ = "/nonexistent/page1.png";
    // Here the token goes into the address raw, so an unmasked line would trip the kToken check.
    const std::string get_url =
        EndpointFixture::Value(UrlConfigurator::req_all_agora_uid) + "token=" + kToken;
    // clang-format off
    const RequestKind kinds[] = {
        {"all uids (GET)", [&] { return new AllAgoraUidConnect(agora); }},
        {"course list (GET)", [&] { return new CourseListConnect(courses, kRoleTeacher); }},
        {"help state (GET)", [&] { return new QueryRmtHelpStateConnect(help_state); }},
        {"star comments (GET)", [&] { return new StarCommentConnect(star); }},
        {"plain GET", [&] { return new HttpGetConnect(get_url); }},
        {"enter (POST)", [&] { return new EnterCourseRoomConnect(enter); }},
        {"delay (POST)", [&] { return new DelayCourseConnect(delay); }},
        {"login (POST)", [&] { return new LoginConnect(login); }},
        {"record file (upload)", [&] { return new UploadRecordFileConnect(record); }},
        {"log file (upload)", [&] { return new UploadLogFileConnect(log_file); }},
        {"courseware page (download)", [&] { return new CoursewareImgConnect(page); }},
    };
    // clang-format on
    for (const RequestKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QStringList lines;
        {
            // The capture encloses both sendings and ends before the checks, so the messages of
            // those checks are not captured.
            LoggedLines logged;
            // Sent blocking, then a copy sent on a worker, whose copy logs
            // when it goes.
            CountingCallback::Counters counters;
            {
                std::unique_ptr<HttpConnectBase2> request(kind.make());
                request->setRespCallback(new CountingCallback(counters));
                request->connect();
            }
            {
                std::unique_ptr<HttpConnectBase2> request(kind.make());
                request->setRespCallback(new CountingCallback(counters));
                // The request is destroyed as soon as this returns, while the worker may still be
                // sending its own copy.
                request->connect_async();
            }
            // Each sending has its own callback, so two deletions mean that both the blocking and
            // the worker's delivery are over. Leaving earlier would let the worker touch counters
            // after they are destroyed.
            ASSERT_TRUE(test::WaitUntil([&] { return counters.deleted == 2; }, 20000));
            lines = logged.Lines();
        }
        // Without this, a kind that logged nothing would pass the loop below with no check made.
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(QLatin1String(kToken))) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1String(kQueryToken))) << line.toStdString();
            // "pw-hash" is the password value of the login request; the other kinds do not contain
            // it, but the check costs nothing there.
            EXPECT_FALSE(line.contains(QLatin1String("pw-hash"))) << line.toStdString();
        }
    }
}

// The destructor's line still names the address and the mode.
TEST(RequestLogTest, TheAddressLineKeepsAllButTheToken)
{
    CourseListRequest courses{kToken, "1", "20", "1Tn"};
    QStringList lines;
    {
        LoggedLines logged;
        {
            // Constructed and destroyed without being sent, so the destructor's line is the only
            // one expected and the mode in it is still false.
            CourseListConnect request(courses, kRoleTeacher);
        }
        lines = logged.Lines();
    }
    ASSERT_EQ(lines.size(), 1);
    // Type "1Tn" with the teacher role selects req_teacher_course_list_1tn. Page "1" and size "20"
    // stay readable, the token becomes "***", and ":false" is the sending mode.
    EXPECT_EQ(lines[0].toStdString(), EndpointFixture::Value(UrlConfigurator::req_teacher_course_list_1tn) +
                                          "token=***&pageNo=1&pageSize=20:false");
}

}  // namespace
}  // namespace velqo
