#pragma once

#include "mirolan/window/title_widget.h"

class QFont;
class QLabel;

namespace velqo {

// A title bar for dialogs: the main window's close-button pictures and a
// wider left margin for the title.
class DialogTitleWidget : public TitleWidget {
    Q_OBJECT
public:
    explicit DialogTitleWidget(QWidget* parent = nullptr);
    ~DialogTitleWidget() override;

    void SetTitleFont(const QFont& font);

private:
    QLabel* title_label_ = nullptr;
};

}  // namespace velqo
