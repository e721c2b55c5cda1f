#include "mirolan/classroom/widgets/c_chat_widget.h"

#include "libuiparts/message_list_widget_item.h"
#include "libuiparts/scroll_bar_style.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velqo {

CChatWidget::CChatWidget(QWidget* parent) : QWidget(parent)
{
    list_ = new QListWidget(this);
    list_->setStyleSheet(QStringLiteral("QListWidget{border:none;}QListWidget::item{border:none;}"));
    list_->verticalScrollBar()->setStyleSheet(ThinScrollBarStyle());
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSpacing(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

void CChatWidget::AddChatMessage(const ChatMessageItem& item)
{
    auto* row = new MessageListWidgetItem(list_);
    row->SetSelf(item.isself);
    row->SetName(QString::fromStdString(item.username));
    row->SetRole(item.role);
    QString text = QString::fromStdString(item.message);
    row->SetText(text, 0);

    // As many text lines as the text is list widths long; never lower than
    // the row itself (a text shorter than the list would get no height).
    const QFontMetrics metrics(font());
    const int list_width = std::max(1, list_->width());
    const int lines = metrics.horizontalAdvance(text) / list_width;
    const int height = std::max(row->sizeHint().height(), metrics.height() * lines);

    auto* entry = new QListWidgetItem(list_);
    entry->setSizeHint(QSize(list_width, height));
    list_->setItemWidget(entry, row);
    list_->scrollToBottom();
}

}  // namespace velqo
