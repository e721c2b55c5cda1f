/*
 * Supplies one fixed style sheet for vertical scroll bars; it has no rules for horizontal ones.
 */
#include "libuiparts/scroll_bar_style.h"

namespace velqo {

QString ThinScrollBarStyle()
{
    // The sizes depend on each other: the 9 px padding at top and bottom leaves room for the 9 px
    // arrow buttons, and the 4 px radius is half the 8 px width, which makes the handle's ends
    // round. Change them together.
    return QStringLiteral(
        "QScrollBar:vertical {width:8px;background:rgba(0,0,0,0%);margin:0px,0px,0px,0px;"
        "padding-top:9px;padding-bottom:9px;}QScrollBar::handle:vertical "
        "{width:8px;background:rgba(0,0,0,25%);border-radius:4px;min-height:20;}"
        "QScrollBar::handle:vertical:hover {width:8px;background:rgba(0,0,0,50%);"
        "border-radius:4px;min-height:20;}QScrollBar::add-line:vertical "
        "{height:9px;width:8px;border-image:url(:/scrollbar/downnormal);"
        "subcontrol-position:bottom;}QScrollBar::sub-line:vertical "
        "{height:9px;width:8px;border-image:url(:/scrollbar/upnormal);subcontrol-position:top;}"
        "QScrollBar::add-line:vertical:hover {height:9px;width:8px;border-image:url(:/scrollbar/"
        "downover);subcontrol-position:bottom;}QScrollBar::sub-line:vertical:hover "
        "{height:9px;width:8px;border-image:url(:/scrollbar/upover);subcontrol-position:top;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
        "{background:rgba(0,0,0,10%);border-radius:4px;}");
}

}  // namespace velqo
