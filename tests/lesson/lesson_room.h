#pragma once

// A lesson on one machine for the lesson tests and the stroke benchmark: a
// private broker, devserver provisioning it, and the seeded teacher and
// student as two real clients in program folders below one root, logged in
// and entered from their home pages.

#include "tests/lesson/lesson_client.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/network_lab.h"
#include "tests/support/tls_certificates.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace velqo::test {

// Where a lesson of a network lab runs (tests/support/network_lab): the
// broker (over TLS on the public address, with this certificate) and
// devserver in the public network, each client in a home of its own, the
// calls on the given ICE servers (MIROLAN_RTC_ICE's form).
struct LabPlaces {
    std::string public_address;
    // Runs a function inside the public network; false when it could not.
    std::function<bool(const std::function<void()>&)> inside_public;
    // The command prefixes that run a program in each place.
    std::vector<std::string> public_prefix;
    std::vector<std::string> teacher_prefix;
    std::vector<std::string> student_prefix;
    std::string cert_file;
    std::string key_file;
    std::string ca_file;
    QString ice_servers;
};

// The places of a lesson in lab: the broker (TLS with certificates made here
// for the public address) and devserver on the public side, the teacher and
// the student in the homes given; no ICE servers. False with the reason when
// the certificates could not be made.
bool PlacesInLab(NetworkLab& lab, TlsCertificates& certificates, NetworkLab::Place teacher,
                 NetworkLab::Place student, LabPlaces* places, std::string* error);

class LessonRoom {
public:
    static constexpr char kClassroom[] = "velqo::ClassroomWidget";
    static constexpr char kMainWindow[] = "velqo::MainWindow";
    // An account of the broker beside the lesson, for bare round trips.
    static const std::string kBenchAccount;
    static const std::string kBenchKey;

    explicit LessonRoom(QString root);

    // Further arguments of devserver (such as a relay's "--turn-secret"),
    // before the services start.
    void AddServerArguments(const QStringList& arguments) { server_arguments_ << arguments; }
    // Before StartServices: the lesson in a network lab.
    void PlaceInLab(const LabPlaces& places);
    // Starts the broker and devserver; false with the reason.
    bool StartServices(QString* error);
    // Starts the broker again after its Stop, on the port it had (in the
    // lab's public network when placed there).
    bool RestartBroker(QString* error);
    // The same with a heartbeat channel of this room's own on the client's
    // fixed port, at a loopback address no other room uses, with devserver's
    // further arguments (such as "--heartbeat-elsewhere").
    bool StartServicesWithOwnHeartbeat(const QStringList& arguments, QString* error);
    // Stops devserver (the backend down) until RestartServer, which starts
    // it again on the ports it had, with its data and arguments.
    void StopServer();
    bool RestartServer(QString* error);
    // Starts a client of the role and logs its seeded account in, up to its
    // main window.
    bool LogIn(LessonClient& client, int role, QString* error);
    // Starts the client at its login window, for the services started.
    bool StartClient(LessonClient& client, QString* error);
    // "进入教室" of the upcoming lesson on the home page, through the
    // entering dialog, to the classroom window (the main window hidden).
    bool Enter(LessonClient& client, QString* error);
    // All of the above for both, until the teacher holds the floor and the
    // board (the student is in, the tool bar enabled).
    bool Open(QString* error);
    // The entering part of it, for two clients already logged in.
    bool EnterBoth(QString* error);
    // The pen chosen on the teacher's tool bar.
    bool StartDrawing(QString* error);
    // The teacher lets the student draw, and the student takes its pen.
    bool GrantStudentPen(QString* error);
    // Both members switch their own cameras on or off, as their own tiles'
    // buttons do.
    bool SetCameras(bool on, QString* error);

    LessonClient& Teacher() { return teacher_; }
    LessonClient& Student() { return student_; }
    MosquittoBroker& Broker() { return broker_; }
    DevServerProcess& Server() { return server_; }
    // The channel topic the bench account publishes under, and the filter
    // it reads the channel with.
    std::string BenchTopic() const;
    std::string BenchFilter() const;

private:
    bool StartBroker(QString* error);
    // Runs start where the broker lives.
    bool AtBroker(const std::function<bool()>& start, QString* error);
    QStringList ServerArguments() const;
    // The broker's address as the clients reach it.
    QString ClientBrokerAddress() const;

    QString root_;
    LabPlaces lab_;
    QStringList server_arguments_;
    // What devserver was started with, for a restart.
    QStringList started_with_;
    quint16 stopped_port_ = 0;
    quint16 stopped_heartbeat_port_ = 0;
    MosquittoBroker broker_;
    DevServerProcess server_;
    LessonClient teacher_;
    LessonClient student_;
};

// The folder that keeps a lesson test's pictures and logs: the one
// MIROLAN_LESSON_SHOTS names, else a scratch folder of the test.
QString LessonShotFolder();
// The picture of the client's widget, kept in folder as <name>.png; a null
// picture when the client could not take it.
QImage GrabInto(LessonClient& client, const QString& widget, const QString& folder, const QString& name);
// Each client's output, kept in folder as <client name><suffix>.log.
void KeepClientLogs(const QString& folder, std::initializer_list<LessonClient*> clients,
                    const QString& suffix = QString());

}  // namespace velqo::test
