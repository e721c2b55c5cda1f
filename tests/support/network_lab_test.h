#pragma once

#include "tests/support/network_lab.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo::test {

// A test with a network lab of its own, built before the test's body and
// removed after it; skipped where network namespaces cannot be made.
class NetworkLabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unavailable = NetworkLab::Unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << "no network namespaces here (" << unavailable << ")";
        ASSERT_TRUE(lab_.Build()) << lab_.Error();
    }

    NetworkLab lab_;
};

}  // namespace velqo::test
