/*
 * Decides through Qt attributes and environment variables how windows are drawn.
 * ChooseWindowCompositing asks ProbeGlRenderer for the renderer's name and lets
 * IsSoftwareGlRenderer judge it; an empty name, the probe's failure result, counts as software. Qt
 * reads these settings itself, so each function must run before the windows or application object
 * it is meant for.
 */
#include "mirolan/app/window_compositing.h"

#include <glog/logging.h>

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace velqo {

bool IsSoftwareGlRenderer(const QString& renderer)
{
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "swiftshader", "software rasterizer",
                                            "swrast"};
    // Lower case allows a plain substring test: "llvmpipe (LLVM)" matches "llvmpipe".
    const QString name = renderer.toLower();
    if (name.trimmed().isEmpty())
        return true;
    for (const char* software : kSoftware) {
        if (name.contains(QLatin1String(software)))
            return true;
    }
    return false;
}

QString ProbeGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    // The string must be copied while the context is current, hence before doneCurrent.
    const auto* renderer = context.functions()->glGetString(GL_RENDERER);
    const QString name = renderer ? QString::fromLatin1(reinterpret_cast<const char*>(renderer)) : QString();
    context.doneCurrent();
    return name;
}

void ChooseWindowCompositing()
{
    // Done ahead of the early returns, so raster-only drawing ends even when the user chose a
    // backend.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    const QString renderer = ProbeGlRenderer();
    if (!IsSoftwareGlRenderer(renderer))
        return;
    LOG(INFO) << "OpenGL renderer \"" << renderer.toStdString() << "\": web views drawn in software";
    qputenv("QT_QUICK_BACKEND", "software");
}

void DrawFirstWindowsWithoutOpenGl()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
}

void ChooseWindowFlush()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace velqo
