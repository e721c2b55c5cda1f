/*
 * Brings up a broker, then devserver, then two client programs, and steers the clients with text
 * commands whose answers and console output tell whether a step worked. Each step returns false at
 * the first failure and leaves the reason in the caller's error string, so steps chain with && and
 * stop early. The broker comes first because devserver's arguments and the clients' address are
 * read from it. Lab placement, when used, changes where the processes run and which broker address
 * the clients get, so it has to precede the start. The arguments and ports of a started devserver
 * are remembered for a restart.
 */
#include "tests/lesson/lesson_room.h"

#include "platform/sigsdk/signal_topics.h"
#include "tools/devserver/seed_data.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velqo::test {

namespace {

// The backend's heartbeat port, fixed in the client.
constexpr int kClientsHeartbeatPort = 30000;

// Shared by StartBroker, BenchTopic and BenchFilter: the bench account is provisioned for this
// channel, so its topic and its filter have to name the same one.
const std::string kBenchChannel = "bench-lesson";

// The last lines a client wrote, for a reason.
QString Tail(const LessonClient& client)
{
    const QString output = client.Output();
    // Output shorter than 3000 characters is taken whole.
    return client.Name() + QStringLiteral(": ") + output.right(3000);
}

// Returns false in every case, so a caller can report and leave in one statement. It reads the
// client's LastDetail, so call it before sending that client another command whose answer would
// replace the one to report.
bool Fail(QString* error, const QString& what, const LessonClient& client)
{
    if (error)
        *error = what + QStringLiteral(" (") + client.LastDetail() + QStringLiteral(")\n") + Tail(client);
    return false;
}

// Today at 23:40 of the lesson zone (UTC+8): devserver puts the upcoming
// lesson at 23:14 to 23:59 then, so it is under way from the start and the
// teacher may end it.
qint64 LateInTheLessonDay()
{
    constexpr qint64 kZone = 8 * 3600;
    constexpr qint64 kDay = 24 * 3600;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Shifting by the zone before the integer division rounds down to local midnight, not UTC
    // midnight. For now = 100000: 128800 / 86400 is 1, so the day starts at 86400 - 28800 = 57600,
    // and the function returns 57600 + 85200 = 142800.
    const qint64 day_start = (now + kZone) / kDay * kDay - kZone;
    return day_start + 23 * 3600 + 40 * 60;
}

}  // namespace

const std::string LessonRoom::kBenchAccount = "900001";
const std::string LessonRoom::kBenchKey = "bench-key";

// The clients take root_, not root, which has been moved from by then; this relies on root_ being
// declared before them. The clients are also declared after the broker and devserver, so they are
// destroyed first.
LessonRoom::LessonRoom(QString root)
    : root_(std::move(root)),
      teacher_(root_, QStringLiteral("teacher"), 0),
      student_(root_, QStringLiteral("student"), 1)
{
    QDir().mkpath(root_);
}

// The certificate is made before anything is written to places, so a failure leaves places
// untouched. The error pointer must not be null.
bool PlacesInLab(NetworkLab& lab, TlsCertificates& certificates, NetworkLab::Place teacher,
                 NetworkLab::Place student, LabPlaces* places, std::string* error)
{
    if (!certificates.Make({std::string("IP:") + NetworkLab::kPublicAddress})) {
        *error = certificates.Error();
        return false;
    }
    places->public_address = NetworkLab::kPublicAddress;
    // Holds lab by reference: the lab must outlive places and every room that was given a copy of
    // it.
    places->inside_public = [&lab](const std::function<void()>& function) {
        return lab.Inside(NetworkLab::kPublic, function);
    };
    places->public_prefix = lab.Prefix(NetworkLab::kPublic);
    places->teacher_prefix = lab.Prefix(teacher);
    places->student_prefix = lab.Prefix(student);
    places->cert_file = certificates.CertFile();
    places->key_file = certificates.KeyFile();
    places->ca_file = certificates.CaFile();
    return true;
}

// The copy kept in lab_ is consulted later too: a non-empty public_address makes
// ClientBrokerAddress choose the TLS port and ServerArguments add --listen, and inside_public
// decides where AtBroker runs.
void LessonRoom::PlaceInLab(const LabPlaces& places)
{
    lab_ = places;
    broker_.UseTls(places.cert_file, places.key_file, places.public_address);
    server_.RunIn(places.public_prefix);
    teacher_.RunIn(places.teacher_prefix);
    student_.RunIn(places.student_prefix);
    for (LessonClient* client : {&teacher_, &student_}) {
        client->SetEnvironment(QStringLiteral("MIROLAN_RTC_BROKER_CA"),
                               QString::fromStdString(places.ca_file));
        if (!places.ice_servers.isEmpty())
            client->SetEnvironment(QStringLiteral("MIROLAN_RTC_ICE"), places.ice_servers);
    }
}

bool LessonRoom::AtBroker(const std::function<bool()>& start, QString* error)
{
    // Two results are kept apart: whether the network could be entered, and whether start
    // succeeded inside it. The lambda carries the second one out through this variable.
    bool started = false;
    if (!lab_.inside_public) {
        started = start();
    } else if (!lab_.inside_public([&] { started = start(); })) {
        *error = QStringLiteral("the lab's public network could not be entered");
        return false;
    }
    if (!started)
        *error = QStringLiteral("broker: ") + QString::fromStdString(broker_.Error());
    return started;
}

bool LessonRoom::StartBroker(QString* error)
{
    return AtBroker(
        [this] {
            // Provisioning needs the running broker, and both happen within one visit to the
            // broker's network.
            return broker_.Start() && broker_.Provision(kBenchChannel, {{kBenchAccount, kBenchKey}});
        },
        error);
}

bool LessonRoom::RestartBroker(QString* error)
{
    // Only the start is repeated; the bench account is not provisioned a second time here.
    return AtBroker([this] { return broker_.Start(); }, error);
}

QString LessonRoom::ClientBrokerAddress() const
{
    if (lab_.public_address.empty())
        return QString::fromStdString(broker_.Address());
    return QStringLiteral("%1:%2").arg(QString::fromStdString(lab_.public_address)).arg(broker_.TlsPort());
}

// Call it only once the broker has started, since its address goes into the list. The room's added
// arguments come last, so they win over an option repeated from above.
QStringList LessonRoom::ServerArguments() const
{
    const QStringList listen =
        lab_.public_address.empty()
            ? QStringList()
            : QStringList{QStringLiteral("--listen"), QString::fromStdString(lab_.public_address)};
    return listen +
           QStringList{QStringLiteral("--broker"),
                       QString::fromStdString(broker_.Address()),
                       QStringLiteral("--broker-admin-file"),
                       QString::fromStdString(broker_.AdminFile()),
                       QStringLiteral("--now"),
                       QString::number(LateInTheLessonDay())} +
           server_arguments_;
}

bool LessonRoom::StartServices(QString* error)
{
    if (!StartBroker(error))
        return false;
    // The client keeps its heartbeat on the backend's fixed port. When
    // another devserver holds it, that one answers the heartbeats.
    const QStringList broker = ServerArguments();
    // Recorded before each attempt, so that after a success it holds exactly the list that worked,
    // with or without the fixed heartbeat port, and RestartServer can build on it.
    started_with_ =
        broker + QStringList{QStringLiteral("--heartbeat-port"), QString::number(kClientsHeartbeatPort)};
    if (server_.Start(started_with_))
        return true;
    started_with_ = broker;
    if (server_.Start(started_with_))
        return true;
    *error = QStringLiteral("devserver: ") + server_.Log();
    return false;
}

void LessonRoom::StopServer()
{
    // Both ports are read while devserver still runs; RestartServer depends on them, so it must
    // follow a StopServer.
    stopped_port_ = server_.Port();
    stopped_heartbeat_port_ = server_.HeartbeatPort();
    server_.Stop();
}

bool LessonRoom::RestartServer(QString* error)
{
    // The last of a repeated option counts: the ports the clients know.
    const QStringList known_port{QStringLiteral("--port"), QString::number(stopped_port_)};
    // started_with_ may already end in a heartbeat port, and the appended one overrides it. In the
    // second attempt the appended 0 replaces 30000 in the same way, while the main port stays the
    // one the clients know.
    if (server_.Start(
            started_with_ + known_port +
            QStringList{QStringLiteral("--heartbeat-port"), QString::number(stopped_heartbeat_port_)}))
        return true;
    // The clients' fixed heartbeat port, taken meanwhile by another test
    // process's devserver: that one answers the heartbeats, as where it
    // held the port when this room started.
    if (stopped_heartbeat_port_ == kClientsHeartbeatPort &&
        server_.Start(started_with_ + known_port +
                      QStringList{QStringLiteral("--heartbeat-port"), QStringLiteral("0")}))
        return true;
    *error = QStringLiteral("devserver: ") + server_.Log();
    return false;
}

bool LessonRoom::StartServicesWithOwnHeartbeat(const QStringList& arguments, QString* error)
{
    if (!StartBroker(error))
        return false;
    // Addresses of 127.0.0.0/8 from this process's id: rooms of other test
    // processes take other ones, and a taken one is passed over.
    const qint64 pid = QCoreApplication::applicationPid();
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Eight consecutive numbers per process id, so neighbouring ids do not overlap. For pid
        // 10000 and attempt 0, n is 80000 and the last three octets become 1 + 1 = 2, 313 % 255 =
        // 58 and 1 + 244 = 245. The first and last of these stay within 1 to 254.
        const qint64 n = pid * 8 + attempt;
        const QString host =
            QStringLiteral("127.%1.%2.%3").arg(1 + n / 65025 % 254).arg(n / 255 % 255).arg(1 + n % 254);
        // The heartbeat options follow the caller's arguments, so a caller cannot displace them.
        // Any failed start moves on to the next address, whatever its cause; the log is reported
        // after the eighth.
        if (server_.Start(ServerArguments() + arguments +
                          QStringList{QStringLiteral("--heartbeat-port"),
                                      QString::number(kClientsHeartbeatPort),
                                      QStringLiteral("--heartbeat-host"), host}))
            return true;
    }
    *error = QStringLiteral("devserver: ") + server_.Log();
    return false;
}

bool LessonRoom::StartClient(LessonClient& client, QString* error)
{
    if (!client.Start(server_, ClientBrokerAddress()))
        return Fail(error, QStringLiteral("the client did not start"), client);
    return true;
}

bool LessonRoom::LogIn(LessonClient& client, int role, QString* error)
{
    if (!StartClient(client, error))
        return false;
    const SeedAccount& account = SeedData::AccountOf(role);
    if (!client.Command(QStringLiteral("login %1 %2").arg(account.account, account.password)))
        return Fail(error, QStringLiteral("no login"), client);
    if (!client.Command(QStringLiteral("wait-visible ") + kMainWindow))
        return Fail(error, QStringLiteral("no main window"), client);
    return true;
}

bool LessonRoom::Enter(LessonClient& client, QString* error)
{
    if (!client.Command(
            QStringLiteral("page-click button.enter[data-course=\"%1\"]").arg(SeedData::kUpcomingCourse))) {
        // What the page shows tells which part never came (the user, the
        // course list) or whether the page answers at all.
        const QString detail = client.LastDetail();
        // Its visible text on one line: the driver's answer is one line.
        const QString shown = client.Command(QStringLiteral("page-value velqo::HomePageWebWidget "
                                                            "document.body.innerText.replace(/\\s+/g,' ')"),
                                             5000)
                                  ? client.LastDetail().simplified().left(300)
                                  : QStringLiteral("nothing: ") + client.LastDetail();
        // The click's detail was saved earlier because the page-value command replaced LastDetail.
        // Both texts go into one arg call, so a "%1" or "%2" within the page's text is not
        // substituted.
        return Fail(error, QStringLiteral("no course to enter (%1); the page shows %2").arg(detail, shown),
                    client);
    }
    if (!client.Command(QStringLiteral("wait-visible ") + kClassroom))
        return Fail(error, QStringLiteral("no classroom"), client);
    if (!client.Command(QStringLiteral("wait-hidden ") + kMainWindow))
        return Fail(error, QStringLiteral("the main window stayed"), client);
    // The dialog is looked for in the output, as it need not be on screen any more. The optional
    // group accepts the dialog class with or without "Student" in its name.
    if (!client.Output().contains(
            QRegularExpression(QStringLiteral("modal velqo::(Student)?ClassroomEnterWidget"))))
        return Fail(error, QStringLiteral("the entering dialog did not run"), client);
    return true;
}

bool LessonRoom::Open(QString* error)
{
    // Both log in before either enters; a failed step keeps the later ones from running.
    return StartServices(error) && LogIn(teacher_, 0, error) && LogIn(student_, 1, error) && EnterBoth(error);
}

bool LessonRoom::EnterBoth(QString* error)
{
    // The teacher enters first, so the student's arrival reaches the teacher's client as a join
    // event, which the next check waits for.
    if (!Enter(teacher_, error) || !Enter(student_, error))
        return false;
    if (!teacher_.WaitForOutput(QStringLiteral("OnUserJoin => uid:20001")))
        return Fail(error, QStringLiteral("the teacher never saw the student"), teacher_);
    if (!student_.WaitForOutput(QStringLiteral("OnChannelJoin => code:0")))
        return Fail(error, QStringLiteral("the student never joined"), student_);
    if (!teacher_.Command(QStringLiteral("wait-enabled velqo::ToolBarWidget")))
        return Fail(error, QStringLiteral("the teacher's tools stayed off"), teacher_);
    return true;
}

bool LessonRoom::StartDrawing(QString* error)
{
    if (!teacher_.Command(QStringLiteral("click-radio velqo::ToolBarWidget 0")))
        return Fail(error, QStringLiteral("no pen"), teacher_);
    return true;
}

bool LessonRoom::GrantStudentPen(QString* error)
{
    // The order matters: the teacher's grant is what enables the student's tool bar, and the pen
    // can be chosen only after that.
    if (!teacher_.Command(QStringLiteral("invoke velqo::ClassroomWidget OnAllowDraw true")) ||
        !student_.Command(QStringLiteral("wait-enabled velqo::ToolBarWidget")) ||
        !student_.Command(QStringLiteral("click-radio velqo::ToolBarWidget 0")))
        return Fail(error, QStringLiteral("no grant"), student_);
    return true;
}

bool LessonRoom::SetCameras(bool on, QString* error)
{
    // Each client is told to switch its own uid. If the student's command fails, the teacher's
    // camera has already switched.
    for (LessonClient* client : {&teacher_, &student_}) {
        const uint uid = SeedData::AccountOf(client == &teacher_ ? 0 : 1).agora_uid;
        if (!client->Command(QStringLiteral("invoke velqo::ClassroomWidget OnOpenCamera %1u %2")
                                 .arg(uid)
                                 .arg(on ? QStringLiteral("true") : QStringLiteral("false"))))
            return Fail(error, QStringLiteral("the camera did not switch"), *client);
    }
    return true;
}

std::string LessonRoom::BenchTopic() const
{
    return sigsdk::topics::ChannelMessage(kBenchChannel, kBenchAccount);
}

QString LessonShotFolder()
{
    const QString kept = qEnvironmentVariable("MIROLAN_LESSON_SHOTS");
    // An unset variable and an empty one are treated alike.
    if (kept.isEmpty())
        return TestEnvironment::MakeFolder(QStringLiteral("shots"));
    QDir().mkpath(kept);
    return kept;
}

QImage GrabInto(LessonClient& client, const QString& widget, const QString& folder, const QString& name)
{
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // The client writes the file and this process reads it back, so folder must exist and be
    // reachable by both. A file that cannot be loaded also gives a null picture.
    if (!client.Command(QStringLiteral("grab %1 %2").arg(widget, file)))
        return QImage();
    return QImage(file);
}

void KeepClientLogs(const QString& folder, std::initializer_list<LessonClient*> clients,
                    const QString& suffix)
{
    // Opening for writing empties an earlier log of the same name; pass a different suffix to keep
    // both. A log that cannot be opened is skipped without failing the test.
    for (LessonClient* client : clients) {
        QFile log(folder + QLatin1Char('/') + client->Name() + suffix + QStringLiteral(".log"));
        if (log.open(QIODevice::WriteOnly))
            log.write(client->Output().toUtf8());
        // The call engine's own log: what a lost picture is read from.
        const QString engine =
            folder + QLatin1Char('/') + client->Name() + suffix + QStringLiteral(".call.log");
        // QFile::copy does not overwrite, so an older copy has to go first. If the client has no
        // call log, no stale one is left in its place.
        QFile::remove(engine);
        QFile::copy(client->CallLogFile(), engine);
    }
}

}  // namespace velqo::test

namespace velqo::test {

std::string LessonRoom::BenchFilter() const
{
    return sigsdk::topics::ChannelMessageFilter(kBenchChannel);
}

}  // namespace velqo::test
