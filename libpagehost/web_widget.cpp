/*
 * Hands the parent to Widget; the page operations are pure virtual.
 */
#include "libpagehost/web_widget.h"

namespace velqo {

WebWidget::WebWidget(QWidget* parent) : Widget(parent) {}

}  // namespace velqo
