#pragma once

class QWidget;

namespace velqo {

// Whether top-level windows with a translucent background show as such.
// On X that needs a compositing manager; without one the transparent parts
// (a drop shadow, rounded corners) show black, so such windows are drawn
// opaque there instead.
class CompositorProbe {
public:
    // True off X (the platform composes) and on X while a compositing
    // manager owns its selection (one may start or stop at any time).
    static bool TranslucencyShows();
    // Gives the window a translucent background where that shows; elsewhere
    // it is opaque, even when a base class made it translucent.
    static void SetTranslucentBackground(QWidget* window);
};

}  // namespace velqo
