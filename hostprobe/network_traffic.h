#pragma once

namespace velqo {

// Network throughput; an interface only: nothing in the
// system implements or calls it.
class NetworkTraffic {
public:
    virtual ~NetworkTraffic() = default;
    virtual unsigned long long GetReceivedBytes() = 0;
    virtual unsigned long long GetSentBytes() = 0;
    virtual double GetReceiveRate() = 0;
    virtual double GetSendRate() = 0;
};

}  // namespace velqo
