#pragma once

#include <QListWidget>

namespace velqo {

// The list the classroom rows are placed in.
class ListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);
    ~ListWidget() override;
};

}  // namespace velqo
