#pragma once

#include <string>
#include <vector>

namespace velqo::test {

// A certificate authority and one server certificate it signed, made with
// the openssl program in a folder of their own (removed at the end).
class TlsCertificates {
public:
    TlsCertificates();
    ~TlsCertificates();
    TlsCertificates(const TlsCertificates&) = delete;
    TlsCertificates& operator=(const TlsCertificates&) = delete;

    // Makes the authority and a server certificate for names ("DNS:host"
    // or "IP:1.2.3.4" entries); false with the reason in Error().
    bool Make(const std::vector<std::string>& names);

    std::string CaFile() const { return folder_ + "/ca.pem"; }
    std::string CertFile() const { return folder_ + "/server.pem"; }
    std::string KeyFile() const { return folder_ + "/server.key"; }
    const std::string& Error() const { return error_; }

private:
    bool Run(const std::vector<std::string>& arguments);

    std::string folder_;
    std::string error_;
};

}  // namespace velqo::test
