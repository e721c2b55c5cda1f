// Runs on a real X display: the side panel reads the pointer position.
#include "libuiparts/broad_side_widget.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

// A window manager on the test's display (openbox), and what it says about
// the stacking of the windows it manages, bottom to top.
class WindowManager {
public:
    WindowManager() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        if (xcb_connection_has_error(connection_.get()))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        stacking_ = Atom("_NET_CLIENT_LIST_STACKING");
        process_.setProgram(QStringLiteral("openbox"));
        process_.setArguments({QStringLiteral("--sm-disable")});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        running_ =
            process_.waitForStarted(10000) &&
            QTest::qWaitFor([this] { return !Property(Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }, 10000);
    }
    ~WindowManager()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return running_; }
    QString Output() { return QString::fromUtf8(process_.readAllStandardOutput()); }

    // Whether the window manager stacks upper above lower.
    bool Above(WId upper, WId lower)
    {
        const std::vector<uint32_t> order = Property(stacking_);
        const auto top = std::find(order.begin(), order.end(), static_cast<uint32_t>(upper));
        const auto bottom = std::find(order.begin(), order.end(), static_cast<uint32_t>(lower));
        return top != order.end() && bottom != order.end() && top > bottom;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto cookie = xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(connection_.get(), cookie, nullptr), free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Property(xcb_atom_t atom)
    {
        auto cookie = xcb_get_property(connection_.get(), 0, root_, atom, XCB_ATOM_WINDOW, 0, 4096);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection_.get(), cookie, nullptr), free);
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t stacking_ = XCB_ATOM_NONE;
    QProcess process_;
    bool running_ = false;
};

// The pickers of a full-screen lesson window: under a window manager the
// panel opens above that window and stays above it when the window takes
// the focus again.
TEST(BroadSideWidget, StaysAboveItsFullScreenWindowUnderAWindowManager)
{
    WindowManager manager;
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

TEST(BroadSideWidget, AHiddenPanelNeverReportsALeave)
{
    PanelBesideWidget s;
    QSignalSpy leaves(&s.panel, &BroadSideWidget::SigLeave);
    PointAt(600, 300);
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);

    s.ShowPanel();
    EXPECT_TRUE(leaves.wait(5000));
    s.panel.hide();
    QCoreApplication::processEvents();
    leaves.clear();
    QTest::qWait(kSeveralTicks);
    EXPECT_EQ(leaves.count(), 0);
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
