#pragma once

#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/login_records.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace velqo {

namespace os {
class Computer;
class ComputerFactory;
}  // namespace os

class DeviceTestResultSource;

// After each successful login: starts the heartbeat channel and reports the
// computer's inventory (hardware, system, stored device-test result) to the
// backend on a thread of its own, so the slow inventory never holds up the
// user interface. The start paths connect the facade's login replies to
// OnLoginResponse, queued.
class GetSystemInfoThread : public QThread {
    Q_OBJECT
public:
    using FactoryMaker = std::function<std::unique_ptr<os::ComputerFactory>()>;

    // The process-wide one; its run is waited for when the application ends.
    static GetSystemInfoThread* GetInstance();

    // Reads this machine unless make_factory gives another inventory.
    explicit GetSystemInfoThread(FactoryMaker make_factory = FactoryMaker());
    ~GetSystemInfoThread() override;

    // The report of an initialised inventory.
    static SaveDeviceInfoRequest BuildRequest(os::Computer& computer, const std::string& token,
                                              DeviceTestResultSource& test_result);

    // Successful logins handled so far.
    int SuccessfulLogins() const { return successful_logins_; }

public slots:
    void OnLoginResponse(LoginResponse response);

protected:
    void run() override;

private:
    FactoryMaker make_factory_;
    std::atomic<int> successful_logins_{0};
};

}  // namespace velqo
