// Runs on a real X display without a compositing manager (xvfb); the test
// plays one by owning the manager's selection.
#include "libuiparts/compositor_probe.h"
#include "libuiparts/drop_shadow_widget.h"
#include "libuiparts/shadow_window.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velqo {
namespace {

// Holds the compositing manager's selection of the default screen while it
// lives, as a compositor does.
class PlayedCompositor {
public:
    PlayedCompositor() : connection_(xcb_connect(nullptr, &screen_), xcb_disconnect)
    {
        xcb_connection_t* c = connection_.get();
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int n = 0; n < screen_; ++n)
            xcb_screen_next(&screens);
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen_);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
            std::free);
        if (!atom)
            return;
        xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        held_ = true;
    }
    bool Held() const { return held_; }

private:
    int screen_ = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    bool held_ = false;
};

TEST(CompositorProbe, TranslucentWindowsAndShadowsOnlyWhileACompositorRuns)
{
    struct Case {
        const char* what;
        bool compositor;
    };
    for (const Case& c : {Case{"the bare display", false}, Case{"a compositor running", true},
                          Case{"the compositor gone again", false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PlayedCompositor> compositor;
        if (c.compositor) {
            compositor = std::make_unique<PlayedCompositor>();
            ASSERT_TRUE(compositor->Held());
        }
        EXPECT_EQ(CompositorProbe::TranslucencyShows(), c.compositor);
        DropShadowWidget dialog;
        EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), c.compositor);
        dialog.enableDropShadow(true);
        ShadowWindow shadow;
        shadow.show();
        EXPECT_EQ(shadow.isVisible(), c.compositor) << "a shadow without a compositor is a black box";
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace velqo
