// A hostile member and strangers from the lab's homes, each against what
// they must not reach: a student's many logins and heartbeat connections
// do not make the teacher absent; a stranger's guesses from many addresses
// do not lock the teacher out; a thousand slow callers from forty addresses
// do not keep a member's request waiting.

#include "tests/devserver/lab_callers.h"

#include "tools/devserver/account_roles.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/seed_data.h"

#include "libbedrock/api/course_room_records.h"
#include "libcomms/role_type.h"
#include "libcomms/struct_json_writer.h"
#include "tests/support/dev_server_admission.h"
#include "tests/support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

constexpr char kLoginPath[] = "/api/user/login";
constexpr char kEnterPath[] = "/api/course/enter";
constexpr char kFinishPath[] = "/api/course/finish";

QJsonObject JsonOf(const std::string& body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::string LoginBody(int role, const std::string& password, const std::string& device)
{
    const SeedAccount& account = SeedData::AccountOf(role);
    LoginRequest request = PhoneLoginRequest(account.account, password, RoleName(role));
    request.set_deviceId(device);
    return StructJsonWriter().Serialize(request);
}

std::string TokenOf(const std::string& reply)
{
    return JsonOf(reply).value("data").toObject().value("token").toString().toStdString();
}

template <typename Request>
std::string CourseCall(const std::string& token)
{
    Request request;
    request.set_token(token);
    request.set_courseUuid(SeedData::kUpcomingCourse);
    return StructJsonWriter().Serialize(request);
}

std::string Beat(const std::string& token)
{
    return "{\"type\":1,\"userMark\":\"m\",\"token\":\"" + token + "\"}";
}

// Extra addresses of router A's side of the public network, each a caller
// of its own as the server sees it.
std::vector<std::string> AddCallerAddresses(NetworkLab& lab, int count)
{
    std::vector<std::string> addresses;
    // The router's own callers keep their addresses: only its home's are
    // translated.
    if (!lab.Run(NetworkLab::kRouterA, {"netns", "iptables", "-t", "nat", "-I", "POSTROUTING", "-s",
                                        "198.51.100.0/24", "-j", "RETURN"}))
        return addresses;
    for (int k = 0; k < count; ++k) {
        const std::string address = "198.51.100." + std::to_string(10 + k);
        if (!lab.Run(NetworkLab::kRouterA, {"netns", "ip", "address", "add", address + "/24", "dev", "wan"}))
            break;
        addresses.push_back(address);
    }
    return addresses;
}

void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

using DevServerHostileMember = LabTest;

// A student logs in 64 times and beats on 64 connections, with a device of
// each login's own or all from one; the teacher, in the lesson, keeps its
// channel, so the student's finish ends the lesson for the student alone.
// From one device each login ends the one before: its channel is told the
// account logged in elsewhere and its token is refused.
TEST_F(DevServerHostileMember, ManyLoginsAndChannelsLeaveTheTeacherInTheLesson)
{
    for (const bool one_device : {false, true}) {
        SCOPED_TRACE(one_device ? "every login from one device" : "a device per login");
        DevServerProcess server;
        server.RunIn(lab_.Prefix(NetworkLab::kPublic));
        ASSERT_TRUE(server.Start({QStringLiteral("--listen"), QString::fromLatin1(kServer)}))
            << server.Log().toStdString();
        const int port = server.Port();
        const int beats = server.HeartbeatPort();

        std::string teacher;
        int teacher_channel = -1;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] {
            teacher = TokenOf(RawPost(port, kLoginPath, LoginBody(kRoleTeacher, "teacher123", "teacher-pc")));
            EXPECT_EQ(JsonOf(RawPost(port, kEnterPath, CourseCall<EnterCourseRoomRequest>(teacher)))
                          .value("code")
                          .toInt(),
                      200);
            teacher_channel = Connect(kServer, beats);
            SendText(teacher_channel, Beat(teacher));
            EXPECT_EQ(ReadSome(teacher_channel, 3000), R"({"reply":1})");
        }));
        ASSERT_FALSE(teacher.empty()) << server.Log().toStdString();

        std::vector<std::string> tokens;
        std::vector<int> channels;
        std::vector<std::string> replies;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
            for (int k = 0; k < 64; ++k) {
                const std::string device = one_device ? "student-pc" : "student-pc-" + std::to_string(k);
                tokens.push_back(
                    TokenOf(RawPost(port, kLoginPath, LoginBody(kRoleStudent, "student123", device))));
            }
            for (const std::string& token : tokens) {
                channels.push_back(Connect(kServer, beats));
                SendText(channels.back(), Beat(token));
                replies.push_back(ReadSome(channels.back(), 3000));
            }
        }));
        ASSERT_EQ(tokens.size(), 64u);
        for (std::size_t k = 0; k < replies.size(); ++k) {
            const bool replaced = one_device && k + 1 < replies.size();
            EXPECT_EQ(replies[k], replaced ? R"({"reply":3})" : R"({"reply":1})") << k;
        }

        EXPECT_FALSE(ClosedByServer(teacher_channel)) << "the teacher's channel stays";
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeA, [&] {
            if (one_device) {
                EXPECT_EQ(
                    JsonOf(RawPost(port, kEnterPath, CourseCall<EnterCourseRoomRequest>(tokens.front())))
                        .value("code")
                        .toInt(),
                    401)
                    << "a replaced login's token";
            }
            EXPECT_EQ(JsonOf(RawPost(port, kFinishPath, CourseCall<FinishCourseRequest>(tokens.back())))
                          .value("code")
                          .toInt(),
                      200);
        }));
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] {
            SendText(teacher_channel, Beat(teacher));
            EXPECT_EQ(ReadSome(teacher_channel, 3000), R"({"reply":1})");
            const QJsonObject again =
                JsonOf(RawPost(port, kEnterPath, CourseCall<EnterCourseRoomRequest>(teacher)));
            EXPECT_EQ(again.value("code").toInt(), 200) << again.value("message").toString().toStdString();
        }));
        CloseAll(channels);
        ::close(teacher_channel);
    }
}

using DevServerStranger = LabTest;

// A stranger knowing the teacher's phone number guesses from forty
// addresses in turn, round after round: each address is slowed down on its
// own, and the teacher's right password from home is taken every time. The
// same password from an address that guessed is held back, and says so.
TEST_F(DevServerStranger, RotatingGuessesDoNotLockTheTeacherOut)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::vector<std::string> addresses = AddCallerAddresses(lab_, 40);
    ASSERT_EQ(addresses.size(), 40u) << lab_.Error();
    const int port = server_.Port();
    int held_back = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(lab_.Inside(NetworkLab::kRouterA, [&] {
            for (const std::string& address : addresses) {
                const QJsonObject refused = JsonOf(
                    RawPost(port, kLoginPath, LoginBody(kRoleTeacher, "guess", "guesser"), address.c_str()));
                EXPECT_TRUE(refused.value("hasError").toBool());
                held_back += refused.value("message").toString().contains(QStringLiteral("秒后再试")) ? 1 : 0;
            }
        }));
        QJsonObject teacher;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] {
            teacher = JsonOf(RawPost(port, kLoginPath, LoginBody(kRoleTeacher, "teacher123", "teacher-pc")));
        }));
        EXPECT_FALSE(teacher.value("hasError").toBool()) << teacher.value("message").toString().toStdString();
    }
    EXPECT_GT(held_back, 0) << "the guessing addresses are slowed down";
    QJsonObject from_guesser;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kRouterA, [&] {
        from_guesser = JsonOf(RawPost(port, kLoginPath, LoginBody(kRoleTeacher, "teacher123", "guesser"),
                                      addresses.front().c_str()));
    }));
    EXPECT_TRUE(from_guesser.value("message").toString().contains(QStringLiteral("秒后再试")))
        << from_guesser.value("message").toString().toStdString();
}

using DevServerManySlowCallers = LabTest;

// A thousand connections from forty addresses, each stopped inside its
// request's head or body, are all held, and a member's login from home is
// answered meanwhile well within the time a person waits.
TEST_F(DevServerManySlowCallers, AMembersRequestIsAnsweredWhileThousandsWait)
{
    RaiseDescriptorLimit();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::vector<std::string> addresses = AddCallerAddresses(lab_, 40);
    ASSERT_EQ(addresses.size(), 40u) << lab_.Error();
    const int port = server_.Port();
    std::vector<int> slow;
    ASSERT_TRUE(lab_.Inside(NetworkLab::kRouterA, [&] {
        for (int k = 0; k < 1000; ++k) {
            const int fd =
                Connect(kServer, port, addresses[static_cast<std::size_t>(k) % addresses.size()].c_str());
            if (fd < 0)
                return;
            slow.push_back(fd);
            SendUnfinishedLogin(fd, k % 2 == 0);
        }
    }));
    ASSERT_EQ(slow.size(), 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(OpenOnes(slow), 1000) << "every slow caller is held";
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string token;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(lab_.Inside(NetworkLab::kHomeB, [&] {
            token = TokenOf(RawPost(port, kLoginPath, LoginBody(kRoleStudent, "student123", "student-pc")));
        }));
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_FALSE(token.empty()) << attempt;
        // The goal is a second; the bound leaves room for a loaded machine.
        EXPECT_LT(took.count(), 3000) << attempt;
    }
    CloseAll(slow);
}

}  // namespace
}  // namespace velqo::test
