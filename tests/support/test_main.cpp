// The main of every test binary: private per-user folders, then the Qt
// application object (a QApplication for widget tests), then GoogleTest.
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef MIROLAN_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    velqo::test::TestEnvironment::Prepare();
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    velqo::test::TestEnvironment::Cleanup();
    return result;
}
