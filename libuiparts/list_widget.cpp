/*
 * Passes the parent on; all list behaviour is QListWidget's.
 */
#include "libuiparts/list_widget.h"

namespace velqo {

ListWidget::ListWidget(QWidget* parent) : QListWidget(parent) {}

ListWidget::~ListWidget() = default;

}  // namespace velqo
