// The program's stop routines: run once, in the order of their stages, each
// within a share of the time left.
#include "libbedrock/program_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

using Stage = ProgramEnd::Stage;

TEST(ProgramEndTest, RoutinesRunOnceByStageWithinTheTotalTime)
{
    std::vector<std::string> order;
    std::vector<int> budgets;
    // Builds a routine that records its name and budget and returns the given result. It holds
    // references to the two vectors, so they must outlive the Run that calls it.
    auto note = [&](const std::string& name, bool stops) {
        return [&, name, stops](int budget_ms) {
            order.push_back(name);
            budgets.push_back(budget_ms);
            return stops;
        };
    };
    // Added out of stage order on purpose. Run must sort by stage and keep the order of Add within
    // one, so "workers" comes before "second workers".
    ProgramEnd::Add(Stage::kNetwork, "network", note("network", true));
    ProgramEnd::Add(Stage::kWorkers, "workers", note("workers", true));
    ProgramEnd::Add(Stage::kUploads, "uploads", note("uploads", true));
    ProgramEnd::Add(Stage::kWorkers, "second workers", note("second workers", true));
    ProgramEnd::Add(Stage::kEngines, "engines", note("engines", true));
    EXPECT_EQ(ProgramEnd::Pending(), 5);

    EXPECT_TRUE(ProgramEnd::Run(1000));
    EXPECT_EQ(order,
              (std::vector<std::string>{"uploads", "workers", "second workers", "engines", "network"}));
    ASSERT_EQ(budgets.size(), 5u);
    // Five routines share 1000 ms, so the first may get at most 200 ms.
    EXPECT_LE(budgets.front(), 1000 / 5) << "the first gets its share, not the whole time";
    EXPECT_GT(budgets.back(), 0);

    // The first Run used up the list, so a second one calls nothing and still succeeds.
    order.clear();
    EXPECT_TRUE(ProgramEnd::Run(1000)) << "nothing left to run";
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(ProgramEnd::Pending(), 0);
}

TEST(ProgramEndTest, ASlowRoutineLeavesTheOthersTheirTimeAndIsReported)
{
    std::vector<int> budgets;
    ProgramEnd::Add(Stage::kUploads, "slow uploads", [&](int budget_ms) {
        budgets.push_back(budget_ms);
        // Keeps to its share, then reports it could not stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(budget_ms));
        return false;
    });
    // Belongs to a later stage, so it runs after the slow routine and shows what time that one
    // left.
    ProgramEnd::Add(Stage::kNetwork, "network", [&](int budget_ms) {
        budgets.push_back(budget_ms);
        return true;
    });
    const auto start = std::chrono::steady_clock::now();
    // One routine returning false makes the whole Run return false, though the others still run.
    EXPECT_FALSE(ProgramEnd::Run(400));
    const auto spent = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(budgets.size(), 2u);
    // Two routines share 400 ms: the first gets at most 200 ms and sleeps through it, which leaves
    // about 200 ms for the second. The bound of 150 allows for a late wake-up.
    EXPECT_LE(budgets[0], 200);
    EXPECT_GE(budgets[1], 150) << "the rest still has time after the slow one";
    EXPECT_LT(spent, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace velqo
