// A lesson held through what a laptop and a home network do to a member:
// the teacher in home A, the student and a technical-support member in home
// B of a network lab, the broker, devserver and a relay on its public side.
// After each absence (a sleep, a link down and up, the broker traffic
// silently dropped, a new address, a broker away) everyone is back in the
// call and every tile tells the truth: online, with the member's picture
// moving. Each client has a screen of its own, which the tiles are read
// from. MIROLAN_LESSON_SHOTS=<folder> keeps the pictures of the classrooms
// and the clients' output.
#include "tests/lesson/lesson_room.h"
#include "tests/lesson/own_screen.h"

#include "tests/support/network_lab_test.h"
#include "tests/support/test_environment.h"
#include "tests/support/tls_certificates.h"
#include "tests/support/turn_relay.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

constexpr char kClassroom[] = "velqo::ClassroomWidget";
constexpr char kPanel[] = "velqo::ClassroomVideoChatWidgetEx";
constexpr char kRelaySecret[] = "lesson-absence-secret";
constexpr int kSupportRole = 5;
constexpr int kAbsentMs = 20000;
// What a return may take at most before the test gives up: the call comes
// back in seconds, a fault leaves it away for good.
constexpr int kBackWithinMs = 30000;
constexpr int kHeldMs = 3000;

// The process ids below pid (the client's web engine helpers).
std::vector<qint64> Descendants(qint64 pid)
{
    std::vector<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toLongLong() == pid) {
            found.push_back(child);
            const std::vector<qint64> deeper = Descendants(child);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
    }
    return found;
}

// The client and every process it started, stopped or let go on.
void SignalTree(qint64 pid, int signal_number)
{
    std::vector<qint64> all = Descendants(pid);
    all.insert(all.begin(), pid);
    for (qint64 each : all)
        ::kill(static_cast<pid_t>(each), signal_number);
}

class LessonAbsence : public NetworkLabTest {
protected:
    void SetUp() override
    {
        NetworkLabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LabPlaces places;
        std::string error;
        ASSERT_TRUE(PlacesInLab(lab_, certificates_, NetworkLab::kHomeA, NetworkLab::kHomeB, &places, &error))
            << error;
        bool relay_started = false;
        ASSERT_TRUE(lab_.Inside(NetworkLab::kPublic, [&] {
            turnaccess::TurnSettings settings;
            settings.listen_address = NetworkLab::kPublicAddress;
            settings.port = 0;
            settings.secret = kRelaySecret;
            // Both homes keep every path through this one relay: they meet
            // relay to relay, which its own addresses as peers allow.
            settings.allow_own_peers = true;
            relay_started = relay_.Start(settings);
        })) << lab_.Error();
        ASSERT_TRUE(relay_started) << relay_.Error();

        // The homes meet only through the relay, with each admission's
        // credentials.
        places.ice_servers = QStringLiteral("turn://%1:%2 relay")
                                 .arg(QLatin1String(NetworkLab::kPublicAddress))
                                 .arg(relay_.Port());
        room_.PlaceInLab(places);
        ASSERT_TRUE(student_screen_.Start())
            << "no screen for the student: " << student_screen_.Error().toStdString();
        room_.Student().SetEnvironment(QStringLiteral("DISPLAY"), student_screen_.Display());
        // Technical support beside the student, on a screen of its own.
        ASSERT_TRUE(support_screen_.Start())
            << "no screen for the support: " << support_screen_.Error().toStdString();
        support_.RunIn(places.student_prefix);
        support_.SetEnvironment(QStringLiteral("MIROLAN_RTC_BROKER_CA"),
                                QString::fromStdString(places.ca_file));
        support_.SetEnvironment(QStringLiteral("MIROLAN_RTC_ICE"), places.ice_servers);
        support_.SetEnvironment(QStringLiteral("DISPLAY"), support_screen_.Display());
        room_.AddServerArguments({QStringLiteral("--turn-secret"), QString::fromLatin1(kRelaySecret)});
    }

    // The clients' output (the call's events too) stays beside the
    // pictures, to be read.
    void TearDown() override
    {
        KeepClientLogs(shots_, {&room_.Teacher(), &room_.Student(), &support_});
        for (const Member& member : Members()) {
            QFile console(shots_ + QLatin1Char('/') + member.client->Name() + QStringLiteral(".console.log"));
            if (console.open(QIODevice::WriteOnly))
                console.write(member.client->ConsoleOutput().toUtf8());
        }
    }

    // A member as the test reads it: its client, and how many tiles its
    // window shows at least (a staff window: the speaker's).
    struct Member {
        LessonClient* client;
        int tiles;
    };
    std::vector<Member> Members() { return {{&room_.Teacher(), 2}, {&room_.Student(), 2}, {&support_, 1}}; }

    // The tiles of the client's window, as the driver's "tiles" tells them.
    static QStringList Tiles(LessonClient& client)
    {
        if (!client.Command(QStringLiteral("tiles ") + kPanel))
            return {client.LastDetail()};
        return client.LastDetail().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    // Every tile of the client online and showing its member's picture.
    static bool TilesTrue(const QStringList& tiles, int at_least)
    {
        if (tiles.size() < at_least)
            return false;
        for (const QString& tile : tiles)
            if (!tile.contains(QStringLiteral("(在线)")) ||
                !tile.endsWith(QStringLiteral("video picture moving")))
                return false;
        return true;
    }

    // Every member's tiles true now; what they show goes into seen.
    bool EveryTileTrue(QString* seen)
    {
        bool all = true;
        seen->clear();
        for (const Member& member : Members()) {
            const QStringList tiles = Tiles(*member.client);
            all = TilesTrue(tiles, member.tiles) && all;
            *seen += member.client->Name() + QStringLiteral(": ") + tiles.join(QStringLiteral(" / ")) +
                     QLatin1Char('\n');
        }
        return all;
    }

    // Waits until every member's tiles are true, answering a reconnect
    // window meanwhile, as its user would.
    bool EveryTileTrueSoon(QString* seen)
    {
        return WaitUntil(
            [&] {
                for (const Member& member : Members())
                    TryAgainWhereAsked(*member.client);
                return EveryTileTrue(seen);
            },
            kBackWithinMs);
    }

    // The classrooms as their screens show them, kept.
    void Shoot(const QString& name)
    {
        for (const Member& member : Members())
            member.client->Command(
                QStringLiteral("shot %1 %2/%3_%4.png").arg(kClassroom, shots_, name, member.client->Name()));
    }

    // "再试一次" where a client shows the reconnect window, as its user would.
    static void TryAgainWhereAsked(LessonClient& client)
    {
        if (client.Command(QStringLiteral("windows")) &&
            client.LastDetail().contains(QStringLiteral("NetworkReconnectWidget")))
            client.Command(QStringLiteral("click velqo::NetworkReconnectWidget 再试一次"));
    }

    OwnScreen student_screen_;
    OwnScreen support_screen_;
    TlsCertificates certificates_;
    TurnRelay relay_;
    QString shots_ = LessonShotFolder();
    LessonRoom room_{TestEnvironment::MakeFolder(QStringLiteral("lesson"))};
    LessonClient support_{TestEnvironment::MakeFolder(QStringLiteral("support")), QStringLiteral("support"),
                          kSupportRole};
};

struct Absence {
    const char* name;
    // Makes the member absent, and ends the absence.
    std::function<void()> begin;
    std::function<void()> end;
    // What else must hold once everyone is back (none: nothing).
    std::function<void()> after = nullptr;
};

// What the call engine of the client logged since it last said that it
// stood still (a sleep or a stop): empty when it never said so.
QString CallLogSinceStandingStill(const LessonClient& client)
{
    QFile file(client.CallLogFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString log = QString::fromUtf8(file.readAll());
    const int at = log.lastIndexOf(QStringLiteral("stood still"));
    return at < 0 ? QString() : log.mid(at);
}

// The pauses of our video in a call log that stood: one the call took back
// within a second (a sign that proved a moment's jitter, the video back at
// the rate it had) leaves the video as it went.
QStringList PausesThatStood(const QString& log)
{
    QStringList stood;
    QString pause;
    QDateTime paused_at;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const QDateTime at = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        if (!pause.isEmpty() && line.contains(QStringLiteral(" b/s again")) && at.isValid() &&
            paused_at.msecsTo(at) <= 1000) {
            pause.clear();
            continue;
        }
        if (!line.contains(QStringLiteral(" b/s paused")))
            continue;
        if (!pause.isEmpty())
            stood << pause;
        pause = line;
        paused_at = at;
    }
    if (!pause.isEmpty())
        stood << pause;
    return stood;
}

// Where each member's call log ends now, to tell what came after.
std::vector<qint64> CallLogEnds(const std::vector<LessonClient*>& clients)
{
    std::vector<qint64> ends;
    for (const LessonClient* client : clients)
        ends.push_back(QFileInfo(client->CallLogFile()).size());
    return ends;
}

// What each member's call engine logged since ends: a failure on a
// machine that keeps no files says why the picture stopped.
std::string CallLogsSince(const std::vector<LessonClient*>& clients, const std::vector<qint64>& ends)
{
    std::string told;
    for (size_t i = 0; i < clients.size(); ++i) {
        QFile file(clients[i]->CallLogFile());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(ends[i]))
            continue;
        told += "-- " + clients[i]->Name().toStdString() + "'s call since the absence began:\n" +
                file.readAll().toStdString();
    }
    return told;
}

TEST_F(LessonAbsence, AfterEachAbsenceEveryoneIsBackInTheCallAndTheTilesTellTheTruth)
{
    QString error;
    ASSERT_TRUE(room_.Open(&error)) << error.toStdString();
    ASSERT_TRUE(room_.SetCameras(true, &error)) << error.toStdString();
    ASSERT_TRUE(room_.LogIn(support_, kSupportRole, &error)) << error.toStdString();
    ASSERT_TRUE(room_.Enter(support_, &error)) << error.toStdString();
    QString seen;
    ASSERT_TRUE(EveryTileTrueSoon(&seen)) << "before any absence\n" << seen.toStdString();
    Shoot(QStringLiteral("absence_0_before"));

    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    const Absence absences[] = {
        {"the teacher's client and its helpers asleep", [&] { SignalTree(teacher.Pid(), SIGSTOP); },
         [&] { SignalTree(teacher.Pid(), SIGCONT); },
         [&] {
             // A sleep is no queue on the way: the teacher's video goes on
             // as it went, not paused and brought back from its least.
             const QString since = CallLogSinceStandingStill(teacher);
             EXPECT_FALSE(since.isEmpty()) << "the teacher's call saw no stop";
             EXPECT_TRUE(PausesThatStood(since).isEmpty()) << since.toStdString();
         }},
        {"the student's client asleep", [&] { ::kill(pid_t(student.Pid()), SIGSTOP); },
         [&] { ::kill(pid_t(student.Pid()), SIGCONT); }},
        {"the teacher's link down and up",
         [&] { EXPECT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 0, 1.0)) << lab_.Error(); },
         [&] { EXPECT_TRUE(lab_.ShapeUplink(NetworkLab::kRouterA, 0, 0.0)) << lab_.Error(); }},
        {"the teacher's broker traffic silently dropped",
         [&] {
             EXPECT_TRUE(lab_.SetSilent(NetworkLab::kHomeA, room_.Broker().TlsPort(), true)) << lab_.Error();
         },
         [&] {
             EXPECT_TRUE(lab_.SetSilent(NetworkLab::kHomeA, room_.Broker().TlsPort(), false)) << lab_.Error();
         }},
        // A laptop moving from one network to another: every connection
        // made from the old address goes silent at once.
        {"the teacher's machine at a new address",
         [&] { EXPECT_FALSE(lab_.MoveHome(NetworkLab::kHomeA).empty()) << lab_.Error(); }, [] {}},
        {"the broker away", [&] { room_.Broker().Stop(); },
         [&] {
             QString restart_error;
             EXPECT_TRUE(room_.RestartBroker(&restart_error)) << restart_error.toStdString();
         }},
    };
    int n = 0;
    for (const Absence& absence : absences) {
        SCOPED_TRACE(absence.name);
        ++n;
        const std::vector<LessonClient*> clients = {&teacher, &student, &support_};
        const std::vector<qint64> log_ends = CallLogEnds(clients);
        absence.begin();
        QThread::msleep(kAbsentMs);
        absence.end();
        const bool back = EveryTileTrueSoon(&seen);
        Shoot(QStringLiteral("absence_%1").arg(n));
        EXPECT_TRUE(back) << seen.toStdString() << CallLogsSince(clients, log_ends);
        // A state, not a moment: still so a little later.
        QThread::msleep(kHeldMs);
        EXPECT_TRUE(EveryTileTrue(&seen)) << "not held\n"
                                          << seen.toStdString() << CallLogsSince(clients, log_ends);
        if (absence.after)
            absence.after();
    }
}

}  // namespace
}  // namespace velqo::test
