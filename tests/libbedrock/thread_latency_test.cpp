// The short scheduling slice: the asking thread gets it, threads it starts
// later do not.
#include "libbedrock/thread_latency.h"

#include "tests/support/thread_slice.h"

#include <gtest/gtest.h>

#include <thread>

namespace velqo {
namespace {

TEST(ThreadLatency, OnlyTheAskingThreadRunsWithAShortSlice)
{
    if (test::ThreadSliceNs() < 0)
        GTEST_SKIP() << "this kernel reports no slices";
    long long before = 0, after = 0, started = 0;
    bool granted = false;
    std::thread asking([&] {
        before = test::ThreadSliceNs();
        granted = RequestShortSlice();
        after = test::ThreadSliceNs();
        std::thread([&] { started = test::ThreadSliceNs(); }).join();
    });
    asking.join();
    ASSERT_TRUE(granted);
    EXPECT_EQ(after, 100000);
    EXPECT_GT(before, after);
    EXPECT_EQ(started, before);
    EXPECT_GT(test::ThreadSliceNs(), after);  // the test's own thread kept its slice
}

}  // namespace
}  // namespace velqo
