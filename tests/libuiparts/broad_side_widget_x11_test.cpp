// Runs on a real X display: the side panel reads the pointer position.
#include "libuiparts/broad_side_widget.h"
#include "tests/support/window_manager.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velqo {
namespace {

constexpr int kTick = 20;
constexpr int kSeveralTicks = 8 * kTick;

// A panel at x 300..399 beside its widget at x 0..99, both 100 high.
struct PanelBesideWidget {
    QWidget attached;
    BroadSideWidget panel;
    PanelBesideWidget()
    {
        attached.setWindowFlags(Qt::FramelessWindowHint);
        attached.setGeometry(0, 0, 100, 100);
        attached.show();
        panel.setGeometry(300, 0, 100, 100);
        panel.SetLeaveCheckInterval(kTick);
        panel.SetWidget(&attached);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&attached));
    }
    void ShowPanel()
    {
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
};

void PointAt(int x, int y)
{
    QCursor::setPos(x, y);
    QTest::qWait(kTick);
    ASSERT_EQ(QCursor::pos(), QPoint(x, y));
}

// The pickers of a full-screen lesson window: under a window manager the
// panel opens above that window and stays above it when the window takes
// the focus again.
TEST(BroadSideWidget, StaysAboveItsFullScreenWindowUnderAWindowManager)
{
    test::WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start: " << manager.Output().toStdString();
    QWidget owner;
    owner.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    BroadSideWidget panel;
    panel.SetWidget(&owner);
    panel.setGeometry(300, 100, 100, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.windowHandle()->transientParent(), owner.windowHandle());

    owner.activateWindow();
    owner.raise();
    QTest::qWait(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.Above(panel.winId(), owner.winId()); }, 5000))
        << "the panel went below its window";
    // Shown again after being hidden, it is above once more.
    panel.hide();
    owner.activateWindow();
    panel.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.Above(panel.winId(), owner.winId()); }, 5000));
}

TEST(BroadSideWidget, IsAFramelessToolWindowOnTop)
{
    BroadSideWidget panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
}

// Counts the timer events that reach a watched object.
struct TimerEvents : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Timer ? 1 : 0;
        return false;
    }
};

// Hidden, before it was shown and after, a panel neither reports a leave
// nor wakes its thread to look at the pointer.
TEST(BroadSideWidget, AHiddenPanelNeverReportsALeave)
{
    PanelBesideWidget s;
    TimerEvents ticks;
    s.panel.installEventFilter(&ticks);
    QSignalSpy leaves(&s.panel, &BroadSideWidget::SigLeave);
    PointAt(600, 300);
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);
    EXPECT_EQ(ticks.count, 0);

    s.ShowPanel();
    EXPECT_TRUE(leaves.wait(5000));
    EXPECT_GT(ticks.count, 0);
    s.panel.hide();
    QCoreApplication::processEvents();
    leaves.clear();
    ticks.count = 0;
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);
    EXPECT_EQ(ticks.count, 0);
}

TEST(BroadSideWidget, ThePointerOverThePanelOrItsWidgetIsNoLeave)
{
    PanelBesideWidget s;
    PointAt(50, 50);  // over the attached widget, outside the panel
    s.ShowPanel();
    QSignalSpy leaves(&s.panel, &BroadSideWidget::SigLeave);
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);

    s.panel.SetWidget(nullptr);  // keeps the widget set before
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);

    PointAt(350, 50);
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);

    // Away from both: a leave event at once, then one on every tick.
    PointAt(600, 300);
    // Generous: a busy machine delays the ticks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaves.count() >= 3; }, 5000));
}

TEST(BroadSideWidget, AnAttachedWidgetDestroyedFirstCountsAsNone)
{
    auto* attached = new QWidget();
    attached->setGeometry(0, 0, 100, 100);
    attached->show();
    BroadSideWidget panel;
    panel.SetLeaveCheckInterval(kTick);
    panel.setGeometry(300, 0, 100, 100);
    panel.SetWidget(attached);
    PointAt(50, 50);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy leaves(&panel, &BroadSideWidget::SigLeave);
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);
    delete attached;
    EXPECT_TRUE(leaves.wait(5000));
}

TEST(BroadSideWidget, TheDefaultCheckRunsEveryHalfSecond)
{
    PointAt(600, 300);
    BroadSideWidget panel;
    panel.setGeometry(300, 0, 100, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy leaves(&panel, &BroadSideWidget::SigLeave);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(leaves.wait(2000));
    EXPECT_LE(clock.elapsed(), 1000);
    EXPECT_EQ(BroadSideWidget::kLeaveCheckIntervalMs, 500);
}

}  // namespace
}  // namespace velqo
