// The main of every test binary: what it starts ends with it, private
// per-user folders, then the Qt application object (a QApplication for widget tests), then GoogleTest.
#include "tests/support/process_group_guard.h"
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef MIROLAN_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;

// The lesson window holds a chat page. Widget tests without a display start
// its web engine as the client does as root (no sandbox, no GPU) and draw
// the page's scene in software, there being no OpenGL; tests on a display
// get their settings from the test's own environment.
static void PrepareWebEngine()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;

static void PrepareWebEngine() {}
#endif

// A binary whose every case was skipped (nothing here it could run on)
// exits with this code, which ctest reports as skipped (SKIP_RETURN_CODE in
// cmake/mirolan_targets.cmake); one that ran any case reports as it went.
static constexpr int kAllCasesSkipped = 77;

static int Outcome(int result)
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
        return kAllCasesSkipped;
    return result;
}

int main(int argc, char** argv)
{
    velqo::test::ProcessGroupGuard::Install();
    velqo::test::TestEnvironment::Prepare();
    PrepareWebEngine();
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = Outcome(RUN_ALL_TESTS());
    }
    velqo::test::TestEnvironment::Cleanup();
    return result;
}
