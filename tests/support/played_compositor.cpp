/*
 * Claims the selection by which X clients recognise a compositing manager, _NET_WM_CM_S0 on screen
 * 0, and holds it until the object closes its connection; without a display or an atom reply,
 * Held() stays false.
 */
#include "tests/support/played_compositor.h"

#include <QByteArray>

#include <cstdlib>

namespace velqo::test {

// xcb_connect writes the default screen's number into screen_. That member must stay declared
// before connection_, or its initial 0 would overwrite the number.
PlayedCompositor::PlayedCompositor() : connection_(xcb_connect(nullptr, &screen_), xcb_disconnect)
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
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        std::free);
    if (!atom)
        return;
    xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
    // A round trip: the selection is owned once the constructor returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    held_ = true;
}

}  // namespace velqo::test
