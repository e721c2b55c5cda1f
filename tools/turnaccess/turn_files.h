#pragma once

#include <string>
#include <vector>

namespace velqo::turnaccess {

// Where a coturn relay listens and what it relays, for one deployment.
struct TurnSettings {
    // The address clients reach it on (the public one), and its port.
    std::string listen_address = "0.0.0.0";
    int port = 3478;
    // A STUN service of its own beside the relay, on the same address (0:
    // none). The members learn their outside address from it whatever the
    // relay makes of their credentials; the relay's own port will not do:
    // libnice takes a STUN server's answers from the relay's address and
    // port for the relay's and drops them.
    int stun_port = 0;
    // The address it announces for relayed traffic when it sits behind a
    // one-to-one address translation (empty: none).
    std::string external_address;
    std::string realm = "mirolan";
    // Shared with devserver's --turn-secret: the credentials it issues.
    std::string secret;
    // The UDP ports of relayed traffic: each member's link holds one while it
    // is relayed, so a deployment needs thousands (coturn's own default).
    int min_relay_port = 49152;
    int max_relay_port = 65535;
    // Addresses the relay must never send to besides the private ranges
    // (its own networks of administration, say), as "from-to" ranges.
    std::vector<std::string> denied_peer_ranges;
    // Ranges of the private ones the relay may send to after all (a
    // deployment whose members sit on one private network), "from-to".
    std::vector<std::string> allowed_peer_ranges;
    // Lets peers on loopback be relayed to (tests on one machine only); the
    // relay's own loopback address among them.
    bool allow_loopback_peers = false;
    // Lets the relay forward to its own addresses after all: a deployment
    // whose members keep every path through the relay (relay to relay on
    // one relay) needs it, and opens the relay's host to its members.
    bool allow_own_peers = false;
    // Allocations one credential (one member's admission) may hold at once:
    // each of its links holds one, a link per other member, and a link that
    // starts again holds its old one a while.
    int user_quota = 12;
    // Allocations of all members together.
    int total_quota = 1200;
    // Logs each request with its user name (finding who a relay served).
    bool log_requests = false;
};

// The files a coturn relay starts from, in one folder:
//   "turnserver.conf"  time-limited credentials only (use-auth-secret), no
//                      TLS listener of its own (the media is DTLS-SRTP end
//                      to end), no command line interface, no multicast
//                      peers, no loopback peers unless asked, no peers in
//                      private ranges (PrivatePeerRanges) unless allowed,
//                      never the relay's own addresses (OwnAddresses) as
//                      peers, and quotas of allocations per credential and
//                      in all
//   "turnserver.log"   its log
//   "turnserver.pid"   its pid
//   "stunserver.conf"  with a STUN port: coturn as a STUN service only
//   "stunserver.log", "stunserver.pid"
class TurnFiles {
public:
    explicit TurnFiles(std::string folder);

    // False with error when settings are incomplete or the file cannot be
    // written.
    bool Write(const TurnSettings& settings, std::string* error) const;

    std::string ConfigPath() const;
    std::string LogPath() const;
    std::string PidPath() const;
    std::string StunConfigPath() const;
    std::string StunLogPath() const;

    // The ranges a relay never forwards to unless allowed: the private,
    // shared and link-local ones of IPv4 and IPv6. A relay with a private
    // network behind it would otherwise carry members' traffic into it.
    static const std::vector<std::string>& PrivatePeerRanges();
    // A range as the relay takes it, from an address, "from-to" or
    // "address/bits" (IPv4 or IPv6); empty when the text is none of them.
    static std::string NormalRange(const std::string& text);
    // The addresses of the relay's host: the listening address, every
    // address of this machine (the files are written where the relay runs)
    // and the external one. Forwarding to them would open the relay's host
    // to whatever its firewall keeps out.
    static std::vector<std::string> OwnAddresses(const TurnSettings& settings);
    // range without the given addresses (IPv4 ranges are split around them;
    // others are kept whole), as "from-to" or single addresses.
    static std::vector<std::string> RangeWithout(const std::string& range,
                                                 const std::vector<std::string>& addresses);

    // The configuration text for settings, as Write writes it.
    std::string ConfigText(const TurnSettings& settings) const;
    // The STUN service's configuration (settings.stun_port not 0).
    std::string StunConfigText(const TurnSettings& settings) const;

private:
    std::string folder_;
};

}  // namespace velqo::turnaccess
