/*
 * Connects the backend tests to the one devserver process of the test binary and to the session
 * singletons. LogInAs opens a session with a seeded account, then RequestsTo and Submissions tell
 * what reached the server, from its log and its sqlite file. BackendTest stops the heartbeat and
 * settles after each test, so that late replies do not reach the next one. The recorder of debug
 * lines keeps them in globals under a mutex, because a Qt message handler is a plain function
 * without an object.
 */
#include "tests/mirolan/backend/backend_test_support.h"

#include "mirolan/session/protobuf_socket_server.h"
#include "mirolan/session/user_manager.h"

#include "tools/devserver/dev_store.h"

#include "libcomms/detached_workers.h"
#include "libcomms/role_type.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace velqo::test {

namespace {

const auto* const g_environment = AddDevServerEnvironment();

// Heartbeats of the session go to the binary's server, on its own port.
class HeartbeatEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        UserManager::GetInstance()->SetHeartbeatServer(
            std::make_unique<ProtobufSocketServer>(DevServerEnvironment::Server().HeartbeatPort()));
    }
};

// Set up after the server's environment, which comes first in this file.
const auto* const g_heartbeat_environment = ::testing::AddGlobalTestEnvironment(new HeartbeatEnvironment);

}  // namespace

DevServerProcess& Server()
{
    return DevServerEnvironment::Server();
}

const SeedAccount& Seeded(int role)
{
    return SeedData::AccountOf(role);
}

LoginResponse LogInAs(int role)
{
    UserManager::GetInstance()->SetRole(role);
    // Both recorders connect before the request goes out, since the blocking call emits the login
    // reply before it returns.
    Received<LoginResponse> login(&BackendServer::SigReqLoginRet);
    Received<CoursewareListResponse> coursewares(&BackendServer::SigReqCoursewareListRet);
    const SeedAccount& account = Seeded(role);
    if (role == kRoleTeacher || role == kRoleStudent)
        BackendServer::GetInstance()->ReqLogin(account.account, account.password, false);
    else
        BackendServer::GetInstance()->ReqLoginCRM(account.account, account.password,
                                                  UserManager::GetRoleName(role).toStdString(), false);
    EXPECT_EQ(login.Count(), 1);
    // An ASSERT cannot be used in a function that returns a value, and Last() must not be called
    // on an empty recorder, so a missing reply leaves here with a default response.
    if (login.Count() != 1)
        return LoginResponse();
    EXPECT_FALSE(login.Last().hasError) << login.Last().message;
    if (role == kRoleTeacher) {
        // Waiting here keeps this late reply out of the recorders and counts that the test starts
        // after logging in.
        EXPECT_TRUE(coursewares.WaitFor(1));
    }
    return login.Last();
}

int RequestsTo(const QString& path)
{
    // The blanks on both sides match the whole path: "/a/list" does not count a line for
    // "/a/list/2".
    const QString needle = " " + path + " ";
    return Server().Log().count(needle);
}

bool RequestsReach(const QString& path, int count)
{
    return WaitUntil([&] { return RequestsTo(path) >= count; });
}

std::vector<std::string> Submissions(const std::string& kind)
{
    DevStore store;
    store.Open((Server().DataFolder() + "/devserver.sqlite").toStdString());
    return store.SubmissionBodies(kind);
}

void BackendTest::TearDown()
{
    UserManager::GetInstance()->StopHeartBeat();
    Settle();
}

void Settle()
{
    // The workers come first and the event loop second: signals they queued for this thread before
    // ending are delivered by processEvents.
    EXPECT_TRUE(WaitUntil([] { return DetachedWorkers::Instance().Running() == 0; }, 30000));
    QCoreApplication::processEvents();
}

std::string Envelope(bool has_error, int code, const std::string& message, const std::string& data)
{
    // Nothing is escaped: message must already fit inside JSON quotes, and data is put in as raw
    // JSON. Envelope(true, 5, "no", "null") gives
    // {"hasError":true,"code":5,"message":"no","data":null}.
    return std::string("{\"hasError\":") + (has_error ? "true" : "false") +
           ",\"code\":" + std::to_string(code) + ",\"message\":\"" + message + "\",\"data\":" + data + "}";
}

namespace {

std::mutex g_debug_mutex;
QStringList g_debug_lines;

void KeepDebugLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> lock(g_debug_mutex);
    g_debug_lines.push_back(message);
}

}  // namespace

DebugLines::DebugLines()
{
    std::lock_guard<std::mutex> lock(g_debug_mutex);
    // Lines of an earlier recorder are dropped before the handler goes in, so Saw answers for this
    // one alone.
    g_debug_lines.clear();
    previous_ = qInstallMessageHandler(&KeepDebugLine);
}

DebugLines::~DebugLines()
{
    qInstallMessageHandler(previous_);
}

bool DebugLines::Saw(const QString& text) const
{
    std::lock_guard<std::mutex> lock(g_debug_mutex);
    return !g_debug_lines.filter(text).isEmpty();
}

}  // namespace velqo::test
