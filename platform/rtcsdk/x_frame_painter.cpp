/*
 * Paints pictures into an X window over one xcb connection that the painters share. ForWindow
 * checks the server and the window's depth once and makes the graphics context, so Put can send
 * pixel rows as they lie in memory, without conversion. Put fills the uncovered area first, then
 * hands the picture to PutRows in bands and flushes. A mutex in each painter orders Put against
 * Close: once Close has returned, that painter sends no more drawing.
 */
#include "platform/rtcsdk/x_frame_painter.h"

#include <QRegion>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace velqo::rtcsdk {

namespace {

constexpr int kRequestHeader = 24;  // bytes of a PutImage request before its rows

struct Server {
    xcb_connection_t* connection = nullptr;
    uint32_t max_request_bytes = 0;
    bool little_endian = false;
};

// The process's connection, made on first use and kept to the end; null
// when the server cannot be reached.
const Server& TheServer()
{
    static const Server server = [] {
        Server made;
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so failure shows only here, and the
        // failed connection must still be disconnected to free it.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return made;
        }
        made.connection = connection;
        // The length is given in units of four bytes: 65535 units make 262140 bytes.
        made.max_request_bytes = xcb_get_maximum_request_length(connection) * 4;
        made.little_endian = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        return made;
    }();
    return server;
}

// Whether pixels of depth travel as 32-bit words without padding, as in an
// RGB32 QImage.
bool WordsPerPixel(const Server& server, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(server.connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    return false;
}

// Errors of requests nobody waits for come as events: read and dropped.
void DropEvents(xcb_connection_t* connection)
{
    // The poll returns null at once when no event is queued, so this never waits. Left unread,
    // events would pile up in the connection's queue.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
}

}  // namespace

std::unique_ptr<XFramePainter> XFramePainter::ForWindow(uint32_t window)
{
    const Server& server = TheServer();
    if (!server.connection || !server.little_endian || window == 0)
        return nullptr;
    // This waits for the server's answer. A window that no longer exists gives a null reply, and a
    // reply that does come is the caller's to free.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(server.connection, xcb_get_geometry(server.connection, window), nullptr);
    if (!geometry)
        return nullptr;
    const uint8_t depth = geometry->depth;
    std::free(geometry);
    if ((depth != 24 && depth != 32) || !WordsPerPixel(server, depth))
        return nullptr;
    const uint32_t gc = xcb_generate_id(server.connection);
    // Black, opaque also in a window with an alpha channel.
    const uint32_t values[] = {depth == 32 ? 0xff000000u : 0u, 0u};
    // The values must follow the order of the mask's bits, lowest first: the foreground, then 0 to
    // turn graphics exposure events off.
    xcb_create_gc(server.connection, gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    xcb_flush(server.connection);
    return std::unique_ptr<XFramePainter>(new XFramePainter(window, gc, depth));
}

XFramePainter::XFramePainter(uint32_t window, uint32_t gc, uint8_t depth)
    : window_(window), gc_(gc), depth_(depth)
{
}

XFramePainter::~XFramePainter()
{
    Close();
    // No null check is needed: ForWindow makes a painter only when the connection is there, and it
    // is kept to the end of the process.
    xcb_connection_t* connection = TheServer().connection;
    xcb_free_gc(connection, gc_);
    xcb_flush(connection);
}

void XFramePainter::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

void XFramePainter::Put(const QImage& picture, QRect place, QSize view)
{
    // PutRows sends the rows as one run of bytes, so padding at a row's end would shift each row
    // after it. A null picture passes this check and goes on to the bars alone.
    if (!picture.isNull() && (picture.format() != QImage::Format_RGB32 || picture.size() != place.size() ||
                              picture.bytesPerLine() != picture.width() * 4))
        return;
    xcb_connection_t* connection = TheServer().connection;
    // Held until the flush, so Close waits for a picture that is being sent, and bands of two
    // pictures put through this painter do not mix.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_)
        return;
    // A picture at rows 20 to 79 of a view 100 high, over its full width, leaves two bars: rows 0
    // to 19 and 80 to 99.
    const QRegion bars = QRegion(QRect(QPoint(0, 0), view)) - QRegion(place);
    for (const QRect& bar : bars) {
        const xcb_rectangle_t rectangle{static_cast<int16_t>(bar.x()), static_cast<int16_t>(bar.y()),
                                        static_cast<uint16_t>(bar.width()),
                                        static_cast<uint16_t>(bar.height())};
        xcb_poly_fill_rectangle(connection, window_, gc_, 1, &rectangle);
    }
    if (!picture.isNull()) {
        // In bands of rows that fit one request.
        const int stride = picture.bytesPerLine();
        // With requests of 262140 bytes and a picture 640 wide, the stride is 2560 and a band
        // holds 262116 / 2560 = 102 rows. At least one row is taken so that the loop moves on.
        const int rows =
            std::max(1, static_cast<int>((TheServer().max_request_bytes - kRequestHeader) / stride));
        for (int first = 0; first < picture.height(); first += rows)
            PutRows(picture, place.topLeft(), first, std::min(rows, picture.height() - first));
    }
    // xcb only buffers the requests until the flush; without it the picture could stay unsent
    // until something else flushes.
    xcb_flush(connection);
    DropEvents(connection);
}

void XFramePainter::PutRows(const QImage& picture, QPoint at, int first, int count)
{
    const int stride = picture.bytesPerLine();
    // The band's offset is added both to the target's y and to the source row, so each band lands
    // directly below the one before it.
    xcb_put_image(TheServer().connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<uint16_t>(picture.width()), static_cast<uint16_t>(count),
                  static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y() + first), 0, depth_,
                  static_cast<uint32_t>(stride * count), picture.constScanLine(first));
}

}  // namespace velqo::rtcsdk
