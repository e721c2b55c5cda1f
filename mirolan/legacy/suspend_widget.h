#pragma once

#include "libuiparts/broad_side_widget.h"

class QButtonGroup;

namespace velqo {

// A small floating palette beside a whiteboard tool button: three variants
// of one tool (pen widths, text sizes, shapes or eraser sizes) and, for all
// but the eraser, six colours. Every click is reported with the palette's
// tool kind and the button's number: 1 to 3 the variants, 4 to 9 red, blue,
// green, yellow, black and white.
class SuspendWidget : public BroadSideWidget {
    Q_OBJECT
public:
    enum ToolKind { kPen = 0, kText = 1, kShapes = 2, kEraser = 3 };

    // companion: the widget whose area counts as inside the palette.
    SuspendWidget(int kind, QWidget* companion, QDialog* parent = nullptr);

    int Kind() const { return kind_; }
    QButtonGroup* ToolGroup() const { return tool_group_; }
    QButtonGroup* ColourGroup() const { return colour_group_; }

signals:
    void PenChanged(int kind, int number);
    void sigButton1Press();

public slots:
    void OnButtonsClicked(int index);

private:
    void Build();

    QButtonGroup* tool_group_ = nullptr;
    QButtonGroup* colour_group_ = nullptr;
    const int kind_;
};

}  // namespace velqo
