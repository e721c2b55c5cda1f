#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace velqo::test {

// Plays a compositing manager on the X display (xvfb runs none): while it
// lives it owns the manager's selection of the default screen, so windows
// with a translucent background and shadows show as on a composed desktop.
class PlayedCompositor {
public:
    PlayedCompositor();
    bool Held() const { return held_; }

private:
    int screen_ = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    bool held_ = false;
};

}  // namespace velqo::test
