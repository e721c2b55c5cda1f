#include "libuiparts/compositor_probe.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace velqo {

bool CompositorProbe::TranslucencyShows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screen = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screen),
                                                                            xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return true;
    // The manager of screen n owns the selection "_NET_WM_CM_S<n>".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const auto atom_cookie =
        xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(name.size()), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection.get(), atom_cookie, nullptr), std::free);
    if (!atom)
        return true;
    const auto owner_cookie = xcb_get_selection_owner(connection.get(), atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection.get(), owner_cookie, nullptr), std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void CompositorProbe::SetTranslucentBackground(QWidget* window)
{
    if (!window)
        return;
    if (TranslucencyShows()) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    // A base class may have asked for it already; turning it off leaves
    // the system background off too, which would show black again.
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setAttribute(Qt::WA_NoSystemBackground, false);
}

}  // namespace velqo
