#pragma once

#include "libuiparts/widget.h"

namespace velqo {

// A plain grey strip 36 pixels high (the client's own; the browser
// program has a title bar of the same name).
class ToolbarWidget : public Widget {
    Q_OBJECT
public:
    explicit ToolbarWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velqo
