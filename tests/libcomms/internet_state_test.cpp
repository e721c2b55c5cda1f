/*
 * Checks the monitor thread that reports a bool for a host through SigInternetState once per
 * period. The tests use short periods to count repeated reports and one-minute periods to catch
 * only the first round. Reports gathers the signals on the test's thread, so values grows only
 * while WaitUntil or Settle lets events through.
 */
#include "libcomms/internet_state.h"

#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velqo {
namespace {

using test::Settle;
using test::WaitUntil;

// Collects the reports on the test's thread (they cross over queued).
class Reports {
public:
    explicit Reports(InternetState& monitor)
    {
        QObject::connect(&monitor, &InternetState::SigInternetState, &context_,
                         [this](bool reachable) { values.push_back(reachable); });
    }
    std::vector<bool> values;

private:
    // Declared after values, so it is destroyed first; that cuts the connection before the vector
    // the lambda writes to is gone.
    QObject context_;
};

TEST(InternetState, ReportsEveryPeriodAndStopsWithinOne)
{
    auto monitor = std::make_unique<InternetState>(QStringLiteral("localhost"), 100);
    Reports reports(*monitor);
    monitor->start();
    ASSERT_TRUE(WaitUntil([&] { return reports.values.size() >= 3; }, 5000));
    EXPECT_EQ(reports.values, std::vector<bool>(reports.values.size(), true));

    monitor->exit();
    // Longer than one 100 ms period, so a round under way at exit() can still report; the next 400
    // ms must then add nothing.
    Settle(150);
    const std::size_t after_exit = reports.values.size();
    Settle(400);
    EXPECT_EQ(reports.values.size(), after_exit);
}

TEST(InternetState, UnresolvableHostReportsFalseAndTheLoopGoesOn)
{
    InternetState monitor(QStringLiteral("no-such-host.invalid"), 50);
    Reports reports(monitor);
    monitor.start();
    ASSERT_TRUE(WaitUntil([&] { return reports.values.size() >= 2; }, 10000));
    EXPECT_EQ(reports.values, std::vector<bool>(reports.values.size(), false));
}

TEST(InternetState, DestructionWakesASleepingMonitorAtOnce)
{
    auto monitor = std::make_unique<InternetState>(QStringLiteral("localhost"), 60000);
    Reports reports(*monitor);
    monitor->start();
    ASSERT_TRUE(WaitUntil([&] { return reports.values.size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    monitor.reset();  // joins the thread, which sleeps for a minute otherwise
    EXPECT_LT(clock.elapsed(), 1000);
    Settle(50);
    EXPECT_EQ(reports.values.size(), 1u);
}

TEST(InternetState, TwoStartsReportTwicePerPeriodAndExitBeforeStartReportsNothing)
{
    {
        InternetState monitor(QStringLiteral("localhost"), 60000);
        Reports reports(monitor);
        monitor.start();
        monitor.start();
        ASSERT_TRUE(WaitUntil([&] { return reports.values.size() >= 2; }));
        Settle(100);
        EXPECT_EQ(reports.values.size(), 2u);
    }
    {
        InternetState monitor(QStringLiteral("localhost"), 50);
        Reports reports(monitor);
        // An exit() before start() is remembered: six periods of 50 ms pass without one report.
        monitor.exit();
        monitor.start();
        Settle(300);
        EXPECT_TRUE(reports.values.empty());
    }
}

}  // namespace
}  // namespace velqo
