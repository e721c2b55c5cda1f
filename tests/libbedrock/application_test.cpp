/*
 * Checks the order in which RunApplication drives an Application, through a mock whose expected
 * calls must come in the sequence written. A good start goes create, init, run, exit code, uninit,
 * release, and returns the exit code. A refused create or init goes straight to the last two steps
 * and returns 0.
 */
#include "libbedrock/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velqo {
namespace {

using ::testing::InSequence;
using ::testing::Return;

class MockApplication : public Application {
public:
    MOCK_METHOD(bool, CreateApp, (), (override));
    MOCK_METHOD(bool, Init, (), (override));
    MOCK_METHOD(bool, Run, (), (override));
    MOCK_METHOD(bool, Uninit, (), (override));
    MOCK_METHOD(void, ReleaseApp, (), (override));
    MOCK_METHOD(int32_t, GetExitCode, (), (override));
};

TEST(RunApplication, SuccessfulStartRunsAndReturnsTheExitCode)
{
    MockApplication app;
    InSequence order;
    EXPECT_CALL(app, CreateApp()).WillOnce(Return(true));
    EXPECT_CALL(app, Init()).WillOnce(Return(true));
    EXPECT_CALL(app, Run()).WillOnce(Return(true));
    EXPECT_CALL(app, GetExitCode()).WillOnce(Return(7));
    EXPECT_CALL(app, Uninit()).WillOnce(Return(true));
    EXPECT_CALL(app, ReleaseApp());
    EXPECT_EQ(RunApplication(app), 7);
}

TEST(RunApplication, FailedStartOnlyTearsDownAndExitsWithZero)
{
    for (bool create_ok : {false, true}) {
        MockApplication app;
        InSequence order;
        EXPECT_CALL(app, CreateApp()).WillOnce(Return(create_ok));
        if (create_ok)
            EXPECT_CALL(app, Init()).WillOnce(Return(false));
        EXPECT_CALL(app, Run()).Times(0);
        EXPECT_CALL(app, GetExitCode()).Times(0);
        // Uninit is expected even when CreateApp itself returned false, so an implementation has
        // to cope with a teardown that no Init came before.
        EXPECT_CALL(app, Uninit()).WillOnce(Return(true));
        EXPECT_CALL(app, ReleaseApp());
        EXPECT_EQ(RunApplication(app), 0);
    }
}

}  // namespace
}  // namespace velqo
