/*
 * Starts an openbox process for tests on an X display and asks the X server how windows are
 * stacked and shown. The class keeps one connection and reads the window manager's own list from
 * root window properties. The free functions open a connection per call and look at the server's
 * window tree instead, which also covers windows that no manager lists. ClickOnScreen sends
 * pointer input through the XTEST extension.
 */
#include "tests/support/window_manager.h"

#include <QTest>

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velqo::test {

WindowManager::WindowManager() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect)
{
    // Without a display nothing is started, and root_ and stacking_ are not looked up.
    if (xcb_connection_has_error(connection_.get()))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    stacking_ = Atom("_NET_CLIENT_LIST_STACKING");
    process_.setProgram(QStringLiteral("openbox"));
    process_.setArguments({QStringLiteral("--sm-disable")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    // A window manager following the EWMH convention sets this property on the root window, so a
    // non-empty value means one has announced itself.
    running_ = process_.waitForStarted(10000) &&
               QTest::qWaitFor([this] { return !Property(Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }, 10000);
    // It names itself before it is done starting: a window mapped in that
    // moment may never be managed, and never shown.
    if (running_)
        QTest::qWait(1000);
}

WindowManager::~WindowManager()
{
    // A polite request first, with five seconds to comply, then a kill. The last wait lets the
    // process end before its QProcess is destroyed.
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

QString WindowManager::Output()
{
    return QString::fromUtf8(process_.readAllStandardOutput());
}

bool WindowManager::Above(WId upper, WId lower)
{
    // The list runs from bottom to top, so a later position is higher: in {A, B, C}, C is above A.
    // A window missing from it makes the answer false.
    const std::vector<uint32_t> order = Property(stacking_);
    const auto top = std::find(order.begin(), order.end(), static_cast<uint32_t>(upper));
    const auto bottom = std::find(order.begin(), order.end(), static_cast<uint32_t>(lower));
    return top != order.end() && bottom != order.end() && top > bottom;
}

int WindowManager::StackingIndex(WId window)
{
    const std::vector<uint32_t> order = Property(stacking_);
    const auto at = std::find(order.begin(), order.end(), static_cast<uint32_t>(window));
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

xcb_atom_t WindowManager::Atom(const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet, so a name looked up
    // before the manager starts is still valid afterwards.
    auto cookie = xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection_.get(), cookie, nullptr), free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<uint32_t> WindowManager::Property(xcb_atom_t atom)
{
    // The 4096 counts 32-bit units, so up to 4096 window ids are read. A property that is not set
    // comes back with format 0 and gives an empty list.
    auto cookie = xcb_get_property(connection_.get(), 0, root_, atom, XCB_ATOM_WINDOW, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection_.get(), cookie, nullptr), free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 of them are three window ids.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection Connect()
{
    return Connection(xcb_connect(nullptr, nullptr), xcb_disconnect);
}

// The child of the root that holds window, or none.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t window)
{
    // A window manager may wrap a client window in frames of its own, so the walk goes up until
    // the parent is the root. The root itself has no parent and ends as none; the depth limit
    // bounds the number of queries.
    for (int depth = 0; window != XCB_WINDOW_NONE && depth < 64; ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace

bool IsViewable(WId window)
{
    Connection connection = Connect();
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* c = connection.get();
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)),
                                        nullptr),
        free);
    // Viewable is stricter than mapped: every ancestor must be mapped too, so a window inside a
    // hidden frame does not count.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

int RootStackingIndex(WId window)
{
    Connection connection = Connect();
    if (xcb_connection_has_error(connection.get()))
        return -1;
    xcb_connection_t* c = connection.get();
    const xcb_window_t top = TopLevelOf(c, static_cast<xcb_window_t>(window));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), free);
    if (!tree || top == XCB_WINDOW_NONE)
        return -1;
    // The server lists children from bottom to top, so a higher index is nearer the viewer. The
    // index is that of the top-level ancestor, which is what the root stacks.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (children[i] == top)
            return i;
    }
    return -1;
}

bool ShownAbove(WId upper, WId lower)
{
    const int top = RootStackingIndex(upper);
    const int bottom = RootStackingIndex(lower);
    // Two windows inside the same top-level window share an index, so neither is above the other
    // here.
    return top >= 0 && bottom >= 0 && top > bottom;
}

bool ClickOnScreen(const QPoint& at)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return false;
    // No reply means the server has no XTEST, and the fake input below would do nothing.
    std::unique_ptr<xcb_test_get_version_reply_t, decltype(&free)> version(
        xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr), free);
    if (!version)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A detail of 0 makes the coordinates absolute on the root window. The button events carry no
    // position and land where this motion left the pointer.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(at.x()),
                        static_cast<int16_t>(at.y()), 0);
    // xcb buffers requests, so without a flush the motion would not reach the server before the
    // pause. The pauses process Qt events, letting this program react to each step.
    xcb_flush(c);
    QTest::qWait(50);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    QTest::qWait(50);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the click is made once this returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

}  // namespace velqo::test
