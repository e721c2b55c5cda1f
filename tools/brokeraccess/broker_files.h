#pragma once

#include <string>

namespace velqo::brokeraccess {

// The files a private broker starts from, in one folder:
//   "mosquitto.conf"  a listener on 127.0.0.1:<port>, anonymous clients
//                     refused, persistence ("mosquitto.db") saved every
//                     half minute, kept sessions an hour at most,
//                     messages and packets capped as the signalling client
//                     caps them, our guard plugin (client ids bound to
//                     their account, a rate bound per account) before the
//                     dynamic-security plugin
//   "mirolan_broker_guard.so"  a copy of the guard, for the broker's user
//   "retained"        the guard's list of retained presences, emptied at
//                     the broker's start
//   "dynsec.json"     the plugin's store: one admin account that may only
//                     administer the plugin; everything else denied until
//                     provisioned (the plugin writes it back on changes)
//   "mosquitto.log"   the broker's log
//   "admin"           the administrator's user name and password, one a
//                     line, for whoever provisions (devserver's
//                     --broker-admin-file)
// Mosquitto started as root drops to the "mosquitto" user, so the folder is
// handed to that user.
class BrokerFiles {
public:
    explicit BrokerFiles(std::string folder);

    // Writes the configuration for port; the store only when there is none
    // yet, so accounts survive a restart. False with error on failure.
    bool Write(int port, const std::string& admin_user, const std::string& admin_password,
               std::string* error) const;

    // A second listener, TLS only, with the broker's certificate and key
    // (copied into the folder by Write, for the broker's user to read), on
    // address ("0.0.0.0" for every network, default loopback).
    void SetTlsListener(int port, std::string cert_file, std::string key_file,
                        std::string address = "127.0.0.1");

    std::string ConfigPath() const;
    std::string StorePath() const;
    std::string LogPath() const;
    std::string AdminPath() const;
    std::string RetainedPath() const;

    // Before Write: the guard's bound on each account's messages (its
    // defaults otherwise: a lesson's pace with room to spare).
    void SetRateBound(double messages_per_s, double message_burst, double bytes_per_s, double byte_burst);

    // Reads an "admin" file; false when it is missing or malformed.
    static bool ReadAdmin(const std::string& path, std::string* user, std::string* password);

    // The plugin of the installed mosquitto; empty when it is missing.
    static std::string FindPlugin();
    // Our guard plugin: beside the running program, else in the build.
    static std::string FindGuard();

private:
    bool WriteConfig(int port, const std::string& admin_user, std::string* error) const;
    std::string CopyGuard(std::string* error) const;
    bool WriteStore(const std::string& admin_user, const std::string& admin_password,
                    std::string* error) const;
    bool WriteAdmin(const std::string& admin_user, const std::string& admin_password,
                    std::string* error) const;
    bool HandToBroker(std::string* error) const;
    std::string TlsListenerLines(std::string* error) const;

    std::string folder_;
    int tls_port_ = 0;
    std::string tls_cert_file_;
    std::string tls_key_file_;
    std::string tls_address_;
    std::string rate_lines_;
};

}  // namespace velqo::brokeraccess
