#pragma once

#include <QWidget>

namespace velqo {

// A plain widget the updater keeps for labelled texts; nothing uses it yet.
class LabelTextWidget : public QWidget {
    Q_OBJECT
public:
    explicit LabelTextWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace velqo
