#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velqo::test {

// Two homes behind address-translating routers and a public network between
// them, made of network namespaces for one test and removed with it:
//
//   home A 10.1.0.2 -- router A (MASQUERADE) 198.51.100.2 --+
//                                                           public 192.0.2.1
//   home B 10.2.0.2 -- router B (MASQUERADE) 203.0.113.2 ---+
//
// Each router translates its home's addresses and lets nothing new in from
// outside. The public namespace routes between the routers but its firewall
// drops what one router sends the other (until SetDirectPath opens it): the
// homes only meet through a server on the public address. Nothing is linked
// to the host's own networks.
class NetworkLab {
public:
    enum Place { kPublic, kRouterA, kRouterB, kHomeA, kHomeB };
    static constexpr char kPublicAddress[] = "192.0.2.1";

    NetworkLab();
    ~NetworkLab();
    NetworkLab(const NetworkLab&) = delete;
    NetworkLab& operator=(const NetworkLab&) = delete;

    // Why namespaces cannot be made here (empty when they can).
    static std::string Unavailable();

    // Makes the namespaces, links, addresses, routes and rules; false with
    // the reason in Error() (what was made is removed).
    bool Build();
    // Removes every namespace made (their links and rules go with them).
    void Remove();

    std::string Name(Place place) const;
    // The command prefix that runs a program in place.
    std::vector<std::string> Prefix(Place place) const;
    // Runs a command in place and waits for it; false with its output in
    // Error() when it fails.
    bool Run(Place place, const std::vector<std::string>& command);
    // Runs function on a thread of its own inside place: what it opens or
    // starts (sockets, child processes) belongs to that network.
    bool Inside(Place place, const std::function<void()>& function);

    // What the router's uplink lets through: a rate in kbit/s (0: no limit)
    // and a share of packets lost each way (0 to 1).
    bool ShapeUplink(Place router, int rate_kbit, double loss);
    // Opens the public firewall between the routers (or closes it again):
    // the homes may then find a direct path through both translations.
    bool SetDirectPath(bool open);
    // Packets the public firewall saw between the routers (dropped while
    // the direct path is closed, passed while it is open).
    long PacketsBetweenHomes();
    // The home machine moves to a new subnet of its router, as a laptop
    // moving from Wi-Fi to a cable: the router gets an address in it, the
    // machine its new address and default route, and its old address goes
    // (the connections made from it go silent). The machine's address
    // afterwards, empty on failure.
    std::string MoveHome(Place home);
    // What the home machine exchanges with the public address over TCP
    // port (0: everything it exchanges with anyone) vanishes without a
    // trace, both ways, as on a half-open link; silent false lets it through
    // again.
    bool SetSilent(Place home, int port, bool silent);

    const std::string& Error() const { return error_; }

private:
    bool Link(Place a, const std::string& a_name, Place b, const std::string& b_name);
    bool Address(Place place, const std::string& device, const std::string& address);

    std::string prefix_;
    std::vector<Place> made_;
    // The subnet each home is on (10.<home>.<subnet>.0/24).
    int subnet_[2] = {0, 0};
    std::string error_;
};

}  // namespace velqo::test
