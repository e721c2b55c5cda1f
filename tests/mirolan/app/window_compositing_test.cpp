// Which OpenGL renderers count as software, and that a user's own choices of
// renderer and flush are kept.
#include "mirolan/app/window_compositing.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>

namespace velqo {
namespace {

TEST(WindowCompositing, RendererNamesOfCpuOpenGlCountAsSoftware)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", true},
        {"   ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSoftwareGlRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

TEST(WindowCompositing, AChosenRendererIsKeptAndNoneIsChosenForHardware)
{
    const QByteArray before = qgetenv("QT_QUICK_BACKEND");
    qputenv("QT_QUICK_BACKEND", "rhi");
    ChooseWindowCompositing();
    EXPECT_EQ(qgetenv("QT_QUICK_BACKEND"), QByteArray("rhi"));

    // Without a chosen one, the probe decides: this test machine's OpenGL,
    // if any, is a software one (no GPU drivers here).
    qunsetenv("QT_QUICK_BACKEND");
    const bool software = IsSoftwareGlRenderer(ProbeGlRenderer());
    ChooseWindowCompositing();
    EXPECT_EQ(qgetenv("QT_QUICK_BACKEND"), software ? QByteArray("software") : QByteArray());
    qputenv("QT_QUICK_BACKEND", before);
}

TEST(WindowCompositing, WindowsAreFlushedByCopyUnlessTheUserChose)
{
    const bool was_set = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    const QByteArray before = qgetenv("QT_XCB_NO_MITSHM");
    for (const char* chosen : {"", "0"}) {
        if (*chosen)
            qputenv("QT_XCB_NO_MITSHM", chosen);
        else
            qunsetenv("QT_XCB_NO_MITSHM");
        ChooseWindowFlush();
        EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray(*chosen ? chosen : "1")) << chosen;
    }
    if (was_set)
        qputenv("QT_XCB_NO_MITSHM", before);
    else
        qunsetenv("QT_XCB_NO_MITSHM");
}

}  // namespace
}  // namespace velqo
