// Runs on a real X display without a compositing manager (xvfb); the test
// plays one by owning the manager's selection.
#include "libuiparts/compositor_probe.h"
#include "libuiparts/drop_shadow_widget.h"
#include "libuiparts/shadow_window.h"
#include "tests/support/played_compositor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

TEST(CompositorProbe, TranslucentWindowsAndShadowsOnlyWhileACompositorRuns)
{
    struct Case {
        const char* what;
        bool compositor;
    };
    // Running bare, then with a compositor, then bare again shows that the answer follows the
    // display: had the probe kept its first or second result, a later pass would fail.
    for (const Case& c : {Case{"the bare display", false}, Case{"a compositor running", true},
                          Case{"the compositor gone again", false}}) {
        SCOPED_TRACE(c.what);
        // Declared before the dialog and the shadow, so it is destroyed after them at the end of
        // the pass. That gives up the selection, which the third case relies on.
        std::unique_ptr<test::PlayedCompositor> compositor;
        if (c.compositor) {
            compositor = std::make_unique<test::PlayedCompositor>();
            ASSERT_TRUE(compositor->Held());
        }
        EXPECT_EQ(CompositorProbe::TranslucencyShows(), c.compositor);
        DropShadowWidget dialog;
        EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), c.compositor);
        dialog.enableDropShadow(true);
        ShadowWindow shadow;
        shadow.show();
        EXPECT_EQ(shadow.isVisible(), c.compositor) << "a shadow without a compositor is a black box";
        // Handles pending events while the windows of this pass still exist.
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace velqo
