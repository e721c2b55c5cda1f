// The main of every test binary: private per-user folders, then the Qt
// application object (a QApplication for widget tests), then GoogleTest.
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef MIROLAN_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;

// The lesson window holds a chat page: its web engine starts in widget
// tests as in the client (no sandbox as root, no GPU, shared GL contexts).
static void PrepareWebEngine()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    // Without a display there is no OpenGL: the page's scene is drawn in
    // software.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
#else
static void PrepareWebEngine() {}
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    velqo::test::TestEnvironment::Prepare();
    PrepareWebEngine();
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    velqo::test::TestEnvironment::Cleanup();
    return result;
}
