#pragma once

#include "tools/brokeraccess/lesson_access.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace velqo::brokeraccess {
class BrokerAdmin;
class BrokerFiles;
}  // namespace velqo::brokeraccess

namespace velqo::test {

// A private Mosquitto broker for one test: its own folder under /tmp (the
// broker, started as root, runs as the "mosquitto" user and must read it),
// an ephemeral loopback port, the dynamic-security plugin for the access
// rules. Stopped by its pid, never by name: other tests run brokers too.
class MosquittoBroker {
public:
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Starts the broker (again on the same port after Stop) and waits until
    // it takes connections; false with the reason in Error().
    bool Start();
    // Before Start: a broker whose configuration lacks the size caps the
    // tools write (a broker set up by hand), to check the client's own.
    void DropSizeCaps() { uncapped_ = true; }
    // Before Start: the guard's per-account rate bound (a benchmark's floors
    // send at a machine's pace, not a person's).
    void SetRateBound(double messages_per_s, double message_burst, double bytes_per_s, double byte_burst)
    {
        rate_bound_ = {messages_per_s, message_burst, bytes_per_s, byte_burst};
    }
    // Before Start: no bound in practice, for a benchmark that measures our
    // own cost at a machine's pace (its baselines face the same broker).
    void LiftRateBound() { SetRateBound(1e6, 1e7, 1e9, 1e10); }
    // Ends the broker process and waits for it.
    void Stop();
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The broker's own folder: its configuration, log and data.
    const std::string& Folder() const { return folder_; }
    // Freezes the broker process (and lets it go on): its connections stay
    // open but nothing is answered meanwhile.
    void Pause();
    void Resume();

    // Adds a TLS listener with this certificate and key on address (before
    // Start).
    void UseTls(const std::string& cert_file, const std::string& key_file,
                const std::string& address = "127.0.0.1");
    int Port() const { return port_; }
    int TlsPort() const { return tls_port_; }
    // "127.0.0.1:<port>", as MIROLAN_RTC_BROKER takes it.
    std::string Address() const;
    const std::string& Error() const { return error_; }
    std::string Log() const;
    // The administrator's credentials, as devserver's --broker-admin-file.
    std::string AdminFile() const;

    // Lets the members in and grants them the channel.
    bool Provision(const std::string& channel, const std::vector<brokeraccess::LessonMember>& members);
    // Admits the members' call connections to the audio/video channel.
    bool ProvisionCall(const std::string& channel, const std::vector<brokeraccess::CallMember>& members);
    // Both at once for a lesson's members, keyed "sk-<uid>" for the channel
    // and "ck-<uid>" for the call.
    bool ProvisionLesson(const std::string& channel, const std::string& call,
                         const std::vector<uint32_t>& uids);
    // The administrator's connection (made on first use).
    brokeraccess::BrokerAdmin* Admin();

private:
    bool Launch();
    bool RemoveSizeCaps(const brokeraccess::BrokerFiles& files);
    bool WaitForPort(int timeout_ms, int running_before);
    int RunningLines() const;

    std::string folder_;
    int port_ = 0;
    int tls_port_ = 0;
    std::string tls_cert_file_;
    std::string tls_key_file_;
    std::string tls_address_;
    pid_t pid_ = 0;
    bool uncapped_ = false;
    std::vector<double> rate_bound_;
    std::string admin_password_;
    std::string error_;
    std::unique_ptr<brokeraccess::BrokerAdmin> admin_;
};

}  // namespace velqo::test
