// The application object's own run: the older login window, then the main
// window in its shadow frame until the event loop ends.
#include "mirolan/app/mirolan_application.h"

#include "mirolan/legacy/login_widget.h"
#include "mirolan/window/main_window.h"

#include "libuiparts/shadow_window.h"

#include "tests/support/played_compositor.h"
#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/modal_answerer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using PlainApplicationRun = test::WindowTest;

// Gives the first top-level widget of the type, or null if there is none. Hidden widgets are
// listed too, so a find doesn't mean that the window is on the screen.
template <typename T>
T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget))
            return found;
    }
    return nullptr;
}

TEST_F(PlainApplicationRun, KeepsItsFields)
{
    MirolanApplication application(7);
    EXPECT_EQ(application.GetValue(), 7);
    EXPECT_EQ(application.GetApplication(), nullptr);
    EXPECT_TRUE(application.GetText().empty());
    application.SetText(L"说明");
    EXPECT_EQ(application.GetText(), L"说明");
    application.SetExitCode(3);
    EXPECT_EQ(application.GetExitCode(), 3);
}

// The answerer returns 0 for the login dialog, which means it was not accepted. The run then ends
// without making a main window, yet Run() still returns true and the exit code stays 0.
TEST_F(PlainApplicationRun, ALoginThatIsNotMadeEndsTheRun)
{
    test::SetRole(0);
    MirolanApplication application(0, nullptr);
    QStringList ran;
    test::ScopedModalAnswerer answerer([&ran](QObject* dialog) {
        ran << dialog->metaObject()->className();
        return 0;
    });
    EXPECT_TRUE(application.Run());
    EXPECT_EQ(ran, QStringList{"velqo::LoginWidget"});
    EXPECT_EQ(application.GetExitCode(), 0);
    EXPECT_EQ(TopLevel<MainWindow>(), nullptr);
}

TEST_F(PlainApplicationRun, AfterALoginTheFramedMainWindowRunsUntilTheLoopEnds)
{
    // As on a composed desktop: the shadow shows (without a compositor it
    // stays hidden, which the probe's own test covers).
    test::PlayedCompositor compositor;
    ASSERT_TRUE(compositor.Held());
    test::SetRole(0);
    MirolanApplication application(0, nullptr);
    // Accepts only the login, since 1 is QDialog::Accepted; any other dialog gets 0.
    test::ScopedModalAnswerer answerer(
        [](QObject* dialog) { return qobject_cast<LoginWidget*>(dialog) ? 1 : 0; });
    QPointer<MainWindow> window;
    QPointer<ShadowWindow> shadow;
    bool shown = false;
    // Queued before Run() and called as soon as an event loop turns, which must be the main one:
    // earlier, the windows would not be there to find. The findings go into a plain flag because
    // both windows are gone by the time Run() returns.
    QTimer::singleShot(0, [&] {
        window = TopLevel<MainWindow>();
        shadow = TopLevel<ShadowWindow>();
        shown = window && shadow && window->isVisible() && shadow->isVisible() &&
                shadow->accessibleName() == "ShadowWindow" &&
                shadow->size() == window->size() + QSize(10, 10);
        // Ends the loop with a code of its own, so that the 5 read back below proves the loop's
        // result reaches GetExitCode().
        QCoreApplication::exit(5);
    });
    EXPECT_TRUE(application.Run());
    EXPECT_EQ(application.GetExitCode(), 5);
    EXPECT_TRUE(shown) << "the framed main window was not up while the loop ran";
    // Both went when the loop ended.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(shadow.isNull());
}

}  // namespace
}  // namespace velqo
