#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <qwindowdefs.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace velqo::test {

// A window manager on the test's display (openbox), and what it says about
// the stacking of the windows it manages, bottom to top.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return running_; }
    QString Output();

    // Whether the window manager stacks upper above lower.
    bool Above(WId upper, WId lower);
    // Where the window is in the stacking order, bottom first; -1 when the
    // window manager does not manage it.
    int StackingIndex(WId window);

private:
    xcb_atom_t Atom(const char* name);
    std::vector<uint32_t> Property(xcb_atom_t atom);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t stacking_ = XCB_ATOM_NONE;
    QProcess process_;
    bool running_ = false;
};

// What the X server itself says of a window, with or without a window
// manager: whether it is mapped and viewable, and where the top-level
// window that holds it (its frame under a window manager) sits among the
// root's children, bottom first (-1 when it is not there).
bool IsViewable(WId window);
int RootStackingIndex(WId window);
// Whether the X server shows upper's top-level window above lower's.
bool ShownAbove(WId upper, WId lower);

// A click of the left button at a point of the screen, made by the X server
// itself (XTEST): it reaches whichever window is there, as a user's does.
// False when the server has no XTEST.
bool ClickOnScreen(const QPoint& at);

}  // namespace velqo::test
