// The keyboard filter: which keys it holds back from the application's
// windows, and its three calls.
#include "platform/kbdguard/keyboard_filter_hook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <future>
#include <thread>

namespace velqo {
namespace {

// Counts the key presses and releases that reach it.
class KeyCounter : public QWidget {
public:
    // Presses and releases are counted apart, so a filter that held back one and let the other
    // through would be noticed.
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void keyReleaseEvent(QKeyEvent*) override { ++releases; }
};

// One key with its modifiers, and whether the installed filter should keep it from the widget. The
// modifiers decide as much as the key: Tab alone passes, Tab with Alt does not.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool held_back;
};

// clang-format off
const KeyCase kKeys[] = {
    {"letter",       Qt::Key_A,       Qt::NoModifier,      false},
    {"shift letter", Qt::Key_A,       Qt::ShiftModifier,   false},
    {"ctrl c",       Qt::Key_C,       Qt::ControlModifier, false},
    {"return",       Qt::Key_Return,  Qt::NoModifier,      false},
    {"escape",       Qt::Key_Escape,  Qt::NoModifier,      false},
    {"tab",          Qt::Key_Tab,     Qt::NoModifier,      false},
    {"alt letter",   Qt::Key_F,       Qt::AltModifier,     false},
    {"super",        Qt::Key_Super_L, Qt::NoModifier,      true},
    {"meta",         Qt::Key_Meta,    Qt::MetaModifier,    true},
    {"meta d",       Qt::Key_D,       Qt::MetaModifier,    true},
    {"alt tab",      Qt::Key_Tab,     Qt::AltModifier,     true},
    {"alt backtab",  Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier, true},
    {"alt esc",      Qt::Key_Escape,  Qt::AltModifier,     true},
    {"alt f4",       Qt::Key_F4,      Qt::AltModifier,     true},
    {"ctrl esc",     Qt::Key_Escape,  Qt::ControlModifier, true},
};
// clang-format on

void Send(QWidget& widget, const KeyCase& c)
{
    // sendEvent delivers before it returns and passes the application's event filters first, so
    // the widget's counts are final when Send ends. The widget need not be shown.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

class KeyboardFilterTest : public ::testing::Test {
protected:
    // Removes the filter even when a failed assertion ended the test early, so the next one starts
    // without it. With none installed the call merely returns false.
    void TearDown() override { UninstallKeyboardFilterHook(); }
};

TEST_F(KeyboardFilterTest, HoldsBackOnlyTheKeysThatLeaveTheWindowWhileInstalled)
{
    ASSERT_TRUE(InstallKeyboardFilterHook());
    for (const KeyCase& c : kKeys) {
        // A new widget for each case, so its counts belong to that key alone.
        KeyCounter widget;
        Send(widget, c);
        EXPECT_EQ(widget.presses, c.held_back ? 0 : 1) << c.name;
        EXPECT_EQ(widget.releases, c.held_back ? 0 : 1) << c.name;
    }
    ASSERT_TRUE(UninstallKeyboardFilterHook());
    // The same table again, now expecting one press of each key, held back before or not.
    for (const KeyCase& c : kKeys) {
        KeyCounter widget;
        Send(widget, c);
        EXPECT_EQ(widget.presses, 1) << c.name << " passes once the filter is off";
    }
}

TEST_F(KeyboardFilterTest, InstalledOnceAndRemovedOnce)
{
    EXPECT_FALSE(IsInstalledKeyboardFilterHook());
    EXPECT_FALSE(UninstallKeyboardFilterHook()) << "nothing to remove";
    ASSERT_TRUE(InstallKeyboardFilterHook());
    // Installing twice succeeds but adds no second filter, so a single removal is enough; installs
    // are not counted.
    ASSERT_TRUE(InstallKeyboardFilterHook());
    EXPECT_TRUE(IsInstalledKeyboardFilterHook());
    // The filter is a child of the application object, which lets it be found by its type.
    EXPECT_EQ(QCoreApplication::instance()->findChildren<KeyboardFilter*>().size(), 1);
    EXPECT_TRUE(UninstallKeyboardFilterHook());
    EXPECT_FALSE(IsInstalledKeyboardFilterHook());
    // Checked without returning to the event loop, so removal has to delete the filter at once and
    // not later.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<KeyboardFilter*>().isEmpty());

    KeyCounter widget;
    // Send does not read the last value; the expectation is written out below.
    Send(widget, {"super", Qt::Key_Super_L, Qt::NoModifier, true});
    EXPECT_EQ(widget.presses, 1) << "no filter is left behind";
}

TEST_F(KeyboardFilterTest, RefusedOffTheApplicationsThread)
{
    // The async policy forces a thread of its own. A deferred call would run inside get(), on this
    // very thread, and would not test the refusal.
    std::future<bool> installed = std::async(std::launch::async, [] { return InstallKeyboardFilterHook(); });
    EXPECT_FALSE(installed.get());
    EXPECT_FALSE(IsInstalledKeyboardFilterHook());
}

}  // namespace
}  // namespace velqo
