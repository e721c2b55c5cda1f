#pragma once

#include "libuiparts/widget.h"

class QLabel;

namespace velqo {

// A translucent tip window as big as its picture, with a word-wrapped text
// laid over the picture.
class ToolTipWidget : public Widget {
    Q_OBJECT
public:
    explicit ToolTipWidget(Widget* parent = nullptr);
    ~ToolTipWidget() override;

    void SetTipIcon(QString& path);
    void SetTipIcon(QPixmap* picture);
    void SetTipText(QString& text);

private:
    QLabel* picture_label_ = nullptr;
    QLabel* text_label_ = nullptr;
};

}  // namespace velqo
