/*
 * Passes address and parent on; the behaviour comes from QCefViewWidget.
 */
#include "libpagehost/web_browser_widget.h"

namespace velqo {

WebBrowserWidget::WebBrowserWidget(const QString& url, QWidget* parent) : QCefViewWidget(url, parent) {}

}  // namespace velqo
