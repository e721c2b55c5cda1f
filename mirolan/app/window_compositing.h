// Whether the windows are composed through OpenGL. The web views (home page,
// chat) make Qt compose their whole top-level window with OpenGL on every
// flush; where OpenGL is a software rasterizer that costs more than drawing
// the window on the raster path, so the web views then use Qt Quick's
// software renderer. Windows reach the X server by copy rather than shared
// memory.
#pragma once

#include <QString>

namespace velqo {

// True for the renderer names of OpenGL implemented on the CPU.
bool IsSoftwareGlRenderer(const QString& renderer);

// The renderer of a fresh OpenGL context; empty where none can be made.
QString ProbeGlRenderer();

// Chooses the software renderer for the web views when OpenGL is missing or
// runs on the CPU, unless the user chose one (QT_QUICK_BACKEND), and lets the
// windows made from then on compose web views with OpenGL. Call after the
// application object exists and before the first web view.
void ChooseWindowCompositing();

// Has the windows made before the first web view (the login window, its
// boxes and toasts) drawn on the raster path alone: none of them holds
// OpenGL content, and a window that could would load OpenGL (a software
// rasterizer of tens of megabytes where there is no GPU) before the login
// window shows. Call before the first window.
void DrawFirstWindowsWithoutOpenGl();

// Has Qt send the windows' pixels to the X server in its requests instead of
// through shared memory, unless the user chose (QT_XCB_NO_MITSHM). With
// shared memory, drawing over a region the server may still be reading (a
// video tile, fifteen times a second) first waits for a round trip to the
// server: a peer's stroke waited milliseconds behind the video that way.
// Call before the application object exists.
void ChooseWindowFlush();

}  // namespace velqo
